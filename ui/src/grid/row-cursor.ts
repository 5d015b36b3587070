// The active row and the selection, and how pointer and keys change them, as in a file list.
import { RangeSelection } from "./range-selection";

export interface Modifiers {
  shift: boolean;
  ctrl: boolean;
}

export class RowCursor {
  readonly selection = new RangeSelection();
  /** The row with the keyboard focus; -1 for none. */
  active = -1;
  /** The row from which Shift extends; -1 for none. */
  private anchor = -1;

  reset(): void {
    this.selection.clear();
    this.active = this.anchor = -1;
  }

  clampTo(total: number): void {
    this.selection.clampTo(total);
    this.active = Math.min(this.active, total - 1);
    if (this.anchor >= total) this.anchor = this.active;
  }

  /** The rows to act on: the selected ones or, with none, the active one. */
  indices(limit: number): number[] {
    return this.selection.isEmpty() && this.active >= 0
      ? [this.active]
      : this.selection.indices(limit);
  }

  count(): number {
    return this.selection.count() || (this.active >= 0 ? 1 : 0);
  }

  click(index: number, { shift, ctrl }: Modifiers): void {
    if (shift) {
      if (this.anchor < 0) this.anchor = index;
      this.selection.range(this.anchor, index, ctrl);
    } else if (ctrl) {
      this.selection.toggle(index);
      this.anchor = index;
    } else {
      this.selectOnly(index);
    }
    this.active = index;
  }

  /** Goes to a row, keeping the whole selection when the row is part of it. */
  touch(index: number): void {
    if (!this.selection.has(index)) this.selectOnly(index);
    this.active = index;
  }

  moveTo(index: number, { shift, ctrl }: Modifiers): void {
    if (shift) {
      if (this.anchor < 0) this.anchor = this.active >= 0 ? this.active : index;
      this.selection.range(this.anchor, index, false);
    } else if (!ctrl) {
      this.selectOnly(index);
    }
    this.active = index;
  }

  private selectOnly(index: number): void {
    this.selection.only(index);
    this.anchor = index;
  }
}
