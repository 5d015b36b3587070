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

function hasArea(rect: Rect): boolean {
  return rect.w > 0 && rect.h > 0;
}

/**
 * Lays the nodes out and gives each leaf its surface. A map is laid out anew at every size the
 * window passes through, so a surface travels down as four numbers and the children of each node
 * are ranges of one list: what is made is what the layout hands back.
 */
class LayoutBuilder {
  readonly layout: Layout;
  /** The children of node n, in node order: `children` from `firstChild[n]` to `firstChild[n + 1]`. */
  private readonly firstChild: Int32Array;
  private readonly children: Int32Array;
  private readonly roots: number[] = [];
  private readonly ridgeHeights: number[] = [];

  constructor(
    private readonly nodes: readonly LayoutNode[],
    private readonly options: typeof TREEMAP_OPTIONS,
  ) {
    const count = nodes.length;
    const rects: Rect[] = [];
    for (let node = 0; node < count; node++) rects.push({ x: 0, y: 0, w: 0, h: 0 });
    this.layout = { rects, cells: [], headers: [] };
    const parentOf = (node: number) => {
      const { parent } = nodes[node]!;
      return Number.isInteger(parent) && parent >= 0 && parent < count && parent !== node
        ? parent
        : -1;
    };
    this.firstChild = new Int32Array(count + 1);
    for (let node = 0; node < count; node++) {
      const parent = parentOf(node);
      if (parent < 0) this.roots.push(node);
      else this.firstChild[parent + 1]!++;
    }
    for (let node = 0; node < count; node++) this.firstChild[node + 1]! += this.firstChild[node]!;
    this.children = new Int32Array(this.firstChild[count]!);
    const filled = this.firstChild.slice(0, count);
    for (let node = 0; node < count; node++) {
      const parent = parentOf(node);
      if (parent >= 0) this.children[filled[parent]!++] = node;
    }
  }

  placeRoots(area: Rect): void {
    if (this.roots.length === 1) this.place(this.roots[0]!, area, 0, 0, 0, 0, 0);
    else this.placeChildren(-1, this.roots, area, 0, 0, 0, 0, 0);
  }

  private sizeOf(node: number): number {
    return Math.max(0, this.nodes[node]?.size ?? 0);
  }

  private ridgeHeight(depth: number): number {
    const { cushionH, cushionF } = this.options;
    return (this.ridgeHeights[depth] ??= cushionH * cushionF ** depth);
  }

  private placeChildren(
    parent: number,
    siblings: ArrayLike<number>,
    area: Rect,
    depth: number,
    s0: number,
    s1: number,
    s2: number,
    s3: number,
  ): void {
    const values: number[] = [];
    let rest = this.sizeOf(parent);
    for (let i = 0; i < siblings.length; i++) {
      values.push(this.sizeOf(siblings[i]!));
      rest -= values[i]!;
    }
    if (rest > this.sizeOf(parent) * SMALLEST_REST_SHARE) values.push(rest);
    const rects = squarify(values, area.x, area.y, area.w, area.h);
    for (let i = 0; i < siblings.length; i++) {
      this.place(siblings[i]!, rects[i]!, depth, s0, s1, s2, s3);
    }
    const restRect = rects[siblings.length];
    if (restRect && hasArea(restRect)) this.addCell(-1, parent, restRect, depth, s0, s1, s2, s3);
  }

  /** Places the node on the surface of its parent, raised by a ridge of the node's own. */
  private place(
    node: number,
    rect: Rect,
    depth: number,
    s0: number,
    s1: number,
    s2: number,
    s3: number,
  ): void {
    this.layout.rects[node] = rect;
    if (!hasArea(rect)) return;
    const { isDir, parent } = this.nodes[node]!;
    const from = this.firstChild[node]!;
    const to = this.firstChild[node + 1]!;
    if (!isDir || from === to) return this.addCell(node, parent, rect, depth, s0, s1, s2, s3);

    const { x, y, w, h } = rect;
    const height = this.ridgeHeight(depth);
    s0 += (4 * height * (2 * x + w)) / w;
    s1 -= (4 * height) / w;
    s2 += (4 * height * (2 * y + h)) / h;
    s3 -= (4 * height) / h;
    const { header } = this.options;
    const pad = Math.min(w, h) > LARGEST_UNPADDED ? this.options.pad : 0;
    const inner = { x: x + pad, y: y + pad, w: w - 2 * pad, h: h - 2 * pad };
    if (
      depth > 0 &&
      inner.h > HEADERS_OF_HEIGHT_NEEDED * header &&
      inner.w > WIDEST_WITHOUT_HEADER
    ) {
      this.layout.headers.push({ x: inner.x, y: inner.y, w: inner.w, h: header, node });
      inner.y += header;
      inner.h -= header;
    }
    const children = this.children.subarray(from, to);
    this.placeChildren(node, children, inner, depth + 1, s0, s1, s2, s3);
  }

  /** A cell with the surface beneath it raised by its own ridge. */
  private addCell(
    node: number,
    parent: number,
    { x, y, w, h }: Rect,
    depth: number,
    s0: number,
    s1: number,
    s2: number,
    s3: number,
  ): void {
    const height = this.ridgeHeight(depth);
    this.layout.cells.push({
      x,
      y,
      w,
      h,
      node,
      parent,
      s0: s0 + (4 * height * (2 * x + w)) / w,
      s1: s1 - (4 * height) / w,
      s2: s2 + (4 * height * (2 * y + h)) / h,
      s3: s3 - (4 * height) / h,
    });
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
