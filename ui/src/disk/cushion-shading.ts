// Lights the cushions pixel by pixel, with one distant light from the upper left.
import type { Rgb } from "../common/categories";
import type { Cell } from "./cushion-layout";

export interface Bitmap {
  /** One word per pixel, in the byte order of a little-endian canvas. */
  pixels: Uint32Array;
  width: number;
  height: number;
  /** Device pixels per CSS pixel. */
  ratio: number;
}

const LIGHT_XY = -1 / Math.sqrt(102);
const LIGHT_Z = 10 / Math.sqrt(102);
const AMBIENT = 0.38;
const DIFFUSE = 0.66;

export function packPixel(red: number, green: number, blue: number): number {
  return (
    0xff000000 | (Math.min(blue, 255) << 16) | (Math.min(green, 255) << 8) | Math.min(red, 255)
  );
}

/**
 * The light of each column of a cell, which every row of it shares: the part of the normal's dot
 * product with the light, and the part of its squared length, that depend on x alone; and the
 * intensity of each pixel of the row being shaded. Kept and grown, as a map shades thousands of
 * cells.
 */
let columnLight = new Float64Array(0);
let columnLength = new Float64Array(0);
let rowIntensity = new Float64Array(0);

export function shadeCell(
  { pixels, width, height, ratio }: Bitmap,
  cell: Cell,
  color: Rgb,
  strength: number,
): void {
  const left = Math.max(0, Math.round(cell.x * ratio));
  const right = Math.min(width, Math.round((cell.x + cell.w) * ratio));
  const top = Math.max(0, Math.round(cell.y * ratio));
  const bottom = Math.min(height, Math.round((cell.y + cell.h) * ratio));
  const columns = right - left;
  if (columns <= 0) return;
  const red = color[0] * strength;
  const green = color[1] * strength;
  const blue = color[2] * strength;
  const slopeX = (2 * cell.s1) / ratio;
  const { s0 } = cell;
  if (columnLight.length < columns) {
    columnLight = new Float64Array(columns);
    columnLength = new Float64Array(columns);
    rowIntensity = new Float64Array(columns);
  }
  const light = columnLight;
  const length = columnLength;
  const lit = rowIntensity;
  for (let column = 0; column < columns; column++) {
    const normalX = -(slopeX * (left + column + 0.5) + s0);
    light[column] = normalX * LIGHT_XY;
    length[column] = normalX * normalX;
  }

  for (let y = top; y < bottom; y++) {
    const normalY = -((2 * cell.s3 * (y + 0.5)) / ratio + cell.s2);
    const rowLight = normalY * LIGHT_XY + LIGHT_Z;
    const rowLength = normalY * normalY + 1;
    const rowStart = y * width + left;
    // The light of the row first, then its pixels: apart, each loop keeps the processor busier.
    for (let column = 0; column < columns; column++) {
      const cosine = (light[column]! + rowLight) / Math.sqrt(length[column]! + rowLength);
      lit[column] = cosine > 0 ? AMBIENT + DIFFUSE * cosine : AMBIENT;
    }
    for (let column = 0; column < columns; column++) {
      const intensity = lit[column]!;
      pixels[rowStart + column] = packPixel(
        (red * intensity) | 0,
        (green * intensity) | 0,
        (blue * intensity) | 0,
      );
    }
  }
}
