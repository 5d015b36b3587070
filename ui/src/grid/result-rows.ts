// The rows of the result set that the grid shows, by index.
import type { ResultRow } from "../backend/types";
import { afterNextPaint } from "../common/dom";
import { PageCache, ResultSetExpired } from "./page-cache";

const PAGE_SIZE = 200;
const CACHED_PAGES = 60;
const PAGES_LOADED_TOGETHER = 8;

export interface RowSource {
  fetchRows(gen: number, offset: number, count: number): Promise<ResultRow[]>;
  /** The back end no longer keeps the shown result set. */
  onExpired(): void;
}

const pageOf = (index: number) => Math.floor(index / PAGE_SIZE);

export class ResultRows {
  gen = 0;
  total = 0;
  readonly cache: PageCache<ResultRow>;
  /** The page after the rows drawn, to be asked for once they are painted. */
  private nextPage: { page: number; gen: number } | undefined;

  constructor(
    private readonly source: RowSource,
    onPageArrived: () => void,
  ) {
    const onError = (failure: unknown) => {
      if (!(failure instanceof ResultSetExpired)) console.error("get_rows failed", failure);
      else source.onExpired();
    };
    this.cache = new PageCache(
      (page) => this.fetchShownPage(page),
      PAGE_SIZE,
      CACHED_PAGES,
      onPageArrived,
      onError,
    );
  }

  setResult(gen: number, total: number, keepStale: boolean): void {
    this.gen = gen;
    this.total = total;
    this.cache.reset(keepStale);
  }

  /**
   * Asks for the pages of these rows and, once they are in and painted, for the page after them:
   * the first rows of a result come sooner for being asked alone, and the next page, read while
   * the frame that shows them is due, would hold that frame back.
   */
  prefetch(first: number, last: number): void {
    if (last < first) return;
    let loaded = true;
    for (let page = pageOf(first); page <= pageOf(last); page++) {
      this.cache.ensure(page);
      loaded &&= this.cache.get(page) !== undefined;
    }
    const next = pageOf(last) + 1;
    if (!loaded || next > pageOf(this.total - 1) || this.cache.get(next)) return;
    if (this.nextPage?.page === next && this.nextPage.gen === this.gen) return;
    const asked = (this.nextPage = { page: next, gen: this.gen });
    void afterNextPaint().then(() => {
      if (this.nextPage !== asked) return;
      this.nextPage = undefined;
      if (asked.gen === this.gen) this.cache.ensure(next);
    });
  }

  /** The rows at ascending indices of the result shown now, even if another replaces it meanwhile. */
  async load(indices: number[]): Promise<ResultRow[]> {
    const { gen } = this;
    const pages = [...new Set(indices.map(pageOf))];
    const loaded = new Map<number, ResultRow[]>();
    const loadPage = async (page: number) => {
      const rows = await (gen === this.gen ? this.cache.load(page) : this.fetchPage(gen, page));
      if (rows.length === 0) throw new ResultSetExpired(gen);
      loaded.set(page, rows);
    };
    while (pages.length > 0) {
      await Promise.all(pages.splice(0, PAGES_LOADED_TOGETHER).map(loadPage));
    }
    return indices.flatMap((index) => loaded.get(pageOf(index))?.[index % PAGE_SIZE] ?? []);
  }

  private fetchPage(gen: number, page: number): Promise<ResultRow[]> {
    return this.source.fetchRows(gen, page * PAGE_SIZE, PAGE_SIZE);
  }

  private async fetchShownPage(page: number): Promise<ResultRow[]> {
    const { gen } = this;
    const rows = await this.fetchPage(gen, page);
    if (rows.length === 0 && gen === this.gen && page * PAGE_SIZE < this.total) {
      throw new ResultSetExpired(gen);
    }
    return rows;
  }
}
