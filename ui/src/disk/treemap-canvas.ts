// The treemap on its canvas. The shaded image is drawn on the canvas itself, and copied aside only
// when the first outline is to go over it: a copy of a large map costs as much as its shading,
// and a map drawn anew while the window is resized usually has no outline. The copy's canvas is
// sized only then, for the same reason.
import { category, CATEGORY_COLORS, type Rgb } from "../common/categories";
import { el, oncePerFrame } from "../common/dom";
import { cushionLayout, hitTest, type Layout } from "./cushion-layout";
import { packPixel, shadeCell } from "./cushion-shading";
import type { MapNode } from "./folder-map";
import type { Rect } from "./squarify";
import { drawNames, NameWidths } from "./treemap-labels";

/** Nodes are named by their position in the list; -1 is none. */
export interface TreemapCallbacks {
  onHover(node: number, clientX: number, clientY: number): void;
  onSelect(node: number): void;
  onZoom(node: number): void;
}

/** True for the nodes to show at full strength. */
export type HighlightTest = (node: MapNode) => boolean;

const BACKGROUND = packPixel(13, 15, 15);
const REST_COLOR: Rgb = [96, 100, 98];
const DIMMED_STRENGTH = 0.28;

function opaqueContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const context = canvas.getContext("2d", { alpha: false });
  if (!context) throw new Error("Canvas 2D is not available");
  return context;
}

export class TreemapCanvas {
  private readonly context: CanvasRenderingContext2D;
  private readonly base = opaqueContext(el("canvas"));
  private readonly scheduleDraw = oncePerFrame(() => this.draw());
  private nodes: readonly MapNode[] = [];
  private layout: Layout | undefined;
  /** The width, height and pixel ratio that the layout was made for. */
  private laidOutFor = "";
  private baseOutdated = true;
  /** Whether `base` holds the map now shown; until then the canvas holds it without outlines. */
  private baseCopied = false;
  /**
   * The pixels of the map, kept and grown: while the window is resized every map has another
   * size, and each would allocate and clear its own.
   */
  private pixelBuffer = new ArrayBuffer(0);
  private selected = -1;
  private hovered = -1;
  private highlight: HighlightTest | undefined;
  private readonly nameWidths = new NameWidths();

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly host: HTMLElement,
    private readonly callbacks: TreemapCallbacks,
  ) {
    this.context = opaqueContext(canvas);
    new ResizeObserver(() => this.invalidate()).observe(host);
    this.watchPixelRatio();
    this.wirePointer();
    // Until its font is in, a name measures as in another one.
    document.fonts?.addEventListener("loadingdone", () => this.nameWidths.forget());
  }

  setData(nodes: readonly MapNode[]): void {
    this.nodes = nodes;
    this.selected = this.hovered = -1;
    this.invalidate();
  }

  setSelected(node: number): void {
    if (node === this.selected) return;
    this.selected = node;
    this.scheduleDraw();
  }

  setHighlight(test: HighlightTest | undefined): void {
    this.highlight = test;
    this.baseOutdated = true;
    this.scheduleDraw();
  }

  private rectOf(node: number): Rect | undefined {
    return this.layout?.rects[node];
  }

  private invalidate(): void {
    this.layout = undefined;
    this.scheduleDraw();
  }

  private watchPixelRatio(): void {
    const onChange = () => {
      this.watchPixelRatio();
      this.invalidate();
    };
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
      "change",
      onChange,
      { once: true },
    );
  }

  private wirePointer(): void {
    const { canvas, callbacks } = this;
    const nodeAt = ({ clientX, clientY }: MouseEvent) => {
      const { left, top } = canvas.getBoundingClientRect();
      return hitTest(this.layout?.rects ?? [], clientX - left, clientY - top);
    };
    const hover = (node: number, event: MouseEvent) => {
      if (node !== this.hovered) this.scheduleDraw();
      this.hovered = node;
      callbacks.onHover(node, event.clientX, event.clientY);
    };
    const onNode = (callback: (node: number) => void) => (event: MouseEvent) => {
      const node = nodeAt(event);
      if (node >= 0) callback(node);
    };
    canvas.addEventListener("pointermove", (event) => hover(nodeAt(event), event));
    canvas.addEventListener("pointerleave", (event) => hover(-1, event));
    canvas.addEventListener("click", onNode(callbacks.onSelect));
    canvas.addEventListener("dblclick", onNode(callbacks.onZoom));
  }

  private draw(): void {
    const { clientWidth: width, clientHeight: height } = this.host;
    const ratio = window.devicePixelRatio || 1;
    if (width === 0 || height === 0) return;
    const size = [width, height, ratio].join();
    if (!this.layout || size !== this.laidOutFor) {
      this.canvas.width = Math.max(1, Math.round(width * ratio));
      this.canvas.height = Math.max(1, Math.round(height * ratio));
      this.layout = cushionLayout(this.nodes, width, height);
      this.laidOutFor = size;
      this.baseOutdated = true;
    }
    const { context } = this;
    context.resetTransform();
    if (this.baseOutdated) {
      this.drawBase(this.layout, ratio);
      this.baseOutdated = false;
      this.baseCopied = false;
    }
    const outlined = [this.hovered, this.selected].some((node) => this.rectOf(node)?.w);
    if (!outlined && !this.baseCopied) return; // the canvas shows the map as it is
    if (this.baseCopied) context.drawImage(this.base.canvas, 0, 0);
    else this.copyAside();
    this.baseCopied = true;
    context.scale(ratio, ratio);
    if (this.hovered !== this.selected) this.outline(this.hovered, 1, "rgb(255 255 255 / 75%)");
    this.outline(this.selected, 3, "rgb(0 0 0 / 70%)");
    this.outline(this.selected, 2, "white");
  }

  /** Keeps the map now shown in `base`, which takes its size only then. */
  private copyAside(): void {
    const { canvas } = this.base;
    if (canvas.width !== this.canvas.width) canvas.width = this.canvas.width;
    if (canvas.height !== this.canvas.height) canvas.height = this.canvas.height;
    this.base.drawImage(this.canvas, 0, 0);
  }

  private drawBase(layout: Layout, ratio: number): void {
    const { context } = this;
    const { width, height } = this.canvas;
    const length = width * height;
    if (this.pixelBuffer.byteLength < length * 4) this.pixelBuffer = new ArrayBuffer(length * 4);
    const bytes = new Uint8ClampedArray(this.pixelBuffer, 0, length * 4);
    const bitmap = {
      pixels: new Uint32Array(this.pixelBuffer, 0, length).fill(BACKGROUND),
      width,
      height,
      ratio,
    };
    const isDimmed = (position: number) => {
      const node = this.nodes[position];
      return this.highlight !== undefined && !(node && this.highlight(node));
    };
    for (const cell of layout.cells) {
      const node = this.nodes[cell.node];
      const color = node ? CATEGORY_COLORS[category(node.ext, node.isDir)] : REST_COLOR;
      shadeCell(bitmap, cell, color, isDimmed(cell.node) ? DIMMED_STRENGTH : 1);
    }
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawNames(context, layout, this.nameWidths, (node) => this.nodes[node]!.name, isDimmed);
    context.resetTransform();
  }

  /** A line along the inside of the node's rectangle. */
  private outline(node: number, lineWidth: number, color: string): void {
    const rect = this.rectOf(node);
    if (!rect || rect.w <= 0) return;
    this.context.lineWidth = lineWidth;
    this.context.strokeStyle = color;
    this.context.strokeRect(
      rect.x + lineWidth / 2,
      rect.y + lineWidth / 2,
      rect.w - lineWidth,
      rect.h - lineWidth,
    );
  }
}
