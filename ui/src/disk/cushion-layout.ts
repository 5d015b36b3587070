// Lays a tree of sizes out as nested rectangles, each leaf with a cushion surface after van Wijk
// and van de Wetering: every level adds a parabolic ridge, so nesting shows without borders.
import { squarify, type Rect } from "./squarify";

export interface LayoutNode {
  /** The parent's position in the list; anything else makes the node a root. */
  parent: number;
  size: number;
  isDir: boolean;
}

/** The surface z = s1 x² + s0 x + s3 y² + s2 y. */
export interface Surface {
  s0: number;
  s1: number;
  s2: number;
  s3: number;
}

export interface Cell extends Rect, Surface {
  /** -1 for the rest of a folder that its listed children do not cover. */
  node: number;
  parent: number;
}

export interface Layout {
  /** One per node; without width or height when the node got no room. */
  rects: Rect[];
  cells: Cell[];
  /** The name strips of folders. */
  headers: (Rect & { node: number })[];
}

const TREEMAP_OPTIONS = { header: 16, pad: 1, cushionH: 0.5, cushionF: 0.75 };

const SMALLEST_REST_SHARE = 0.0005;
const LARGEST_UNPADDED = 6;
const WIDEST_WITHOUT_HEADER = 48;
const HEADERS_OF_HEIGHT_NEEDED = 2.5;
const FLAT: Surface = { s0: 0, s1: 0, s2: 0, s3: 0 };

function hasArea(rect: Rect): boolean {
  return rect.w > 0 && rect.h > 0;
}

function addRidge(surface: Surface, { x, y, w, h }: Rect, height: number): void {
  if (w > 0) {
    surface.s0 += (4 * height * (2 * x + w)) / w;
    surface.s1 -= (4 * height) / w;
  }
  if (h > 0) {
    surface.s2 += (4 * height * (2 * y + h)) / h;
    surface.s3 -= (4 * height) / h;
  }
}

class LayoutBuilder {
  readonly layout: Layout;
  private readonly children: number[][];
  private readonly roots: number[] = [];

  constructor(
    private readonly nodes: readonly LayoutNode[],
    private readonly options: typeof TREEMAP_OPTIONS,
  ) {
    this.layout = { rects: nodes.map(() => ({ x: 0, y: 0, w: 0, h: 0 })), cells: [], headers: [] };
    this.children = nodes.map(() => []);
    nodes.forEach(({ parent }, node) =>
      ((parent !== node && this.children[parent]) || this.roots).push(node),
    );
  }

  placeRoots(area: Rect): void {
    if (this.roots.length === 1) this.place(this.roots[0]!, area, 0, FLAT);
    else this.placeChildren(-1, area, 0, FLAT);
  }

  private sizeOf(node: number): number {
    return Math.max(0, this.nodes[node]?.size ?? 0);
  }

  private raised(base: Surface, rect: Rect, depth: number): Surface {
    const surface = { ...base };
    addRidge(surface, rect, this.options.cushionH * this.options.cushionF ** depth);
    return surface;
  }

  private placeChildren(parent: number, area: Rect, depth: number, base: Surface): void {
    const siblings = this.children[parent] ?? this.roots;
    const values = siblings.map((node) => this.sizeOf(node));
    const rest = values.reduce((left, size) => left - size, this.sizeOf(parent));
    if (rest > this.sizeOf(parent) * SMALLEST_REST_SHARE) values.push(rest);
    const rects = squarify(values, area.x, area.y, area.w, area.h);
    siblings.forEach((node, i) => this.place(node, rects[i]!, depth, base));
    const restRect = rects[siblings.length];
    if (restRect && hasArea(restRect)) {
      this.addCell(-1, parent, restRect, this.raised(base, restRect, depth));
    }
  }

  private place(node: number, rect: Rect, depth: number, base: Surface): void {
    this.layout.rects[node] = rect;
    if (!hasArea(rect)) return;
    const surface = this.raised(base, rect, depth);
    const { isDir, parent } = this.nodes[node]!;
    if (!isDir || this.children[node]!.length === 0) {
      return this.addCell(node, parent, rect, surface);
    }

    const { header } = this.options;
    const pad = Math.min(rect.w, rect.h) > LARGEST_UNPADDED ? this.options.pad : 0;
    const inner = { x: rect.x + pad, y: rect.y + pad, w: rect.w - 2 * pad, h: rect.h - 2 * pad };
    if (
      depth > 0 &&
      inner.h > HEADERS_OF_HEIGHT_NEEDED * header &&
      inner.w > WIDEST_WITHOUT_HEADER
    ) {
      this.layout.headers.push({ ...inner, h: header, node });
      inner.y += header;
      inner.h -= header;
    }
    this.placeChildren(node, inner, depth + 1, surface);
  }

  private addCell(
    node: number,
    parent: number,
    { x, y, w, h }: Rect,
    { s0, s1, s2, s3 }: Surface,
  ): void {
    this.layout.cells.push({ x, y, w, h, node, parent, s0, s1, s2, s3 });
  }
}

export function cushionLayout(
  nodes: readonly LayoutNode[],
  width: number,
  height: number,
  options = TREEMAP_OPTIONS,
): Layout {
  const builder = new LayoutBuilder(nodes, options);
  builder.placeRoots({ x: 0, y: 0, w: width, h: height });
  return builder.layout;
}

/** The deepest node under the point, since parents come before their children; -1 for none. */
export function hitTest(rects: readonly Rect[], x: number, y: number): number {
  for (let node = rects.length - 1; node >= 0; node--) {
    const rect = rects[node]!;
    if (x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h) return node;
  }
  return -1;
}
