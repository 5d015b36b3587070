// The rows of the shown result set, fetched in pages and kept while they are recent.

/** The back end keeps only its newest result sets, and this one is no longer among them. */
export class ResultSetExpired extends Error {
  constructor(gen: number) {
    super(`result set ${gen} expired`);
  }
}

export class PageCache<Row> {
  /** Least recent first. */
  private pages = new Map<number, Row[]>();
  private inflight = new Map<number, Promise<Row[]>>();
  /** The pages of the previous result, shown until fresh ones arrive. */
  private stale: Map<number, Row[]> | undefined;
  /** Raised by every reset, to keep late pages of an older result out. */
  private token = 0;

  constructor(
    private readonly fetchPage: (page: number) => Promise<Row[]>,
    private readonly pageSize: number,
    private readonly capacity: number,
    private readonly onStored: () => void,
    private readonly onError: (failure: unknown) => void,
  ) {}

  get size(): number {
    return this.pages.size;
  }

  /** Makes the page the most recent. */
  get(page: number): Row[] | undefined {
    const rows = this.pages.get(page);
    if (rows) {
      this.pages.delete(page);
      this.pages.set(page, rows);
    }
    return rows;
  }

  row(index: number): { row: Row; stale: boolean } | undefined {
    const page = Math.floor(index / this.pageSize);
    const fresh = this.pages.get(page);
    const row = (fresh ?? this.stale?.get(page))?.[index % this.pageSize];
    return row === undefined ? undefined : { row, stale: !fresh };
  }

  /** Starts fetching a page that is neither here nor under way. */
  ensure(page: number): void {
    if (page < 0 || this.pages.has(page) || this.inflight.has(page)) return;
    this.load(page).catch(this.onError);
  }

  load(page: number): Promise<Row[]> {
    const rows = this.get(page);
    return rows ? Promise.resolve(rows) : (this.inflight.get(page) ?? this.startFetch(page));
  }

  reset(keepStale: boolean): void {
    this.token++;
    if (!keepStale) this.stale = undefined;
    else if (this.size > 0) this.stale = this.pages;
    this.pages = new Map();
    this.inflight = new Map();
  }

  dropStale(): void {
    this.stale = undefined;
  }

  private startFetch(page: number): Promise<Row[]> {
    const { token, inflight } = this;
    const fetching = this.fetchPage(page)
      .then((rows) => {
        if (token === this.token) this.store(page, rows);
        return rows;
      })
      .finally(() => inflight.delete(page));
    inflight.set(page, fetching);
    return fetching;
  }

  private store(page: number, rows: Row[]): void {
    this.pages.set(page, rows);
    for (const oldest of this.pages.keys()) {
      if (this.size <= this.capacity) break;
      this.pages.delete(oldest);
    }
    this.onStored();
  }
}
