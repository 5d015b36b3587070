// Calls as the page may get them wrong: each is answered once, with its error, and the program
// goes on answering.

import { expect } from "vitest";
import { Headless } from "../support/headless";
import { test } from "../support/test";

const ARGUMENT_ERROR = (key: string, command: string) =>
  `invalid args \`${key}\` for command \`${command}\`: `;

/** A call, and the start of its error text. */
const CASES: [string, unknown, string][] = [
  ["Status", {}, "Command Status not found"],
  ["status ", {}, "Command status  not found"],
  ["open_URL", { url: "https://a.example/" }, "Command open_URL not found"],
  ["treemap", {}, `${ARGUMENT_ERROR("id", "treemap")}command treemap missing required key id`],
  ["treemap", { id: -1 }, ARGUMENT_ERROR("id", "treemap")],
  ["treemap", { id: 1.5 }, ARGUMENT_ERROR("id", "treemap")],
  ["treemap", { id: null }, ARGUMENT_ERROR("id", "treemap")],
  ["treemap", { id: "7" }, ARGUMENT_ERROR("id", "treemap")],
  ["treemap", { id: 2 ** 32 }, ARGUMENT_ERROR("id", "treemap")],
  ["get_rows", [1, 2, 3], ARGUMENT_ERROR("gen", "get_rows")],
  ["get_rows", { gen: 1, offset: 0 }, ARGUMENT_ERROR("count", "get_rows")],
  ["duvoro", { scope: { kind: "drive" } }, ARGUMENT_ERROR("scope", "duvoro")],
  ["duvoro", { query: 5 }, ARGUMENT_ERROR("query", "duvoro")],
  ["suggest", { text: "a", cursor: -1 }, ARGUMENT_ERROR("cursor", "suggest")],
  ["open_item", { ids: [1, "2"] }, ARGUMENT_ERROR("ids", "open_item")],
  ["copy_paths", { ids: {} }, ARGUMENT_ERROR("ids", "copy_paths")],
  ["save_settings", { settings: [] }, ARGUMENT_ERROR("settings", "save_settings")],
  ["dir_children", { id: true }, ARGUMENT_ERROR("id", "dir_children")],
  ["open_url", {}, `${ARGUMENT_ERROR("url", "open_url")}command open_url missing required key url`],
  ["open_url", { url: "file:///C:/Windows/notepad.exe" }, "not a web address: file:///"],
  ["open_url", { url: "calc.exe" }, "not a web address: calc.exe"],
  ["sort_results", { gen: 99 }, ""],
];

test("every malformed call gets its error and exactly one answer", async ({ machine }) => {
  machine.addDrive("D");
  machine.write("D:\\a.txt");
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  const errors = await Promise.all(
    CASES.map(([command, args]) =>
      host.call(command, args).then(
        () => "",
        (e) => e.message,
      ),
    ),
  );
  for (const [index, [command, args, start]] of CASES.entries()) {
    const error = errors[index];
    expect(
      error.startsWith(start) && error.length > 0,
      `${command} ${JSON.stringify(args)}: ${error}`,
    ).toBe(true);
  }
  // A search reports a query it cannot read in its reply, which the page shows.
  const reply = await host.search("size:>>");
  expect(reply).toMatchObject({ total: 0, error: expect.stringMatching(/\S/) });

  // Lines that are no call at all are answered too, without an id where they have none. Their ids
  // come from the client, so that no call of its own, however many the wait for the index took,
  // shares one.
  const [noCommand, numberCommand] = [host.freshId(), host.freshId()];
  const lines = ["not json", "[1]", `{"id":${noCommand}}`, `{"id":${numberCommand},"command":5}`];
  for (const line of lines) host.sendLine(line);
  expect(await host.call("get_version")).toBe("0.2.0");
  expect(await host.paths("a.txt")).toEqual(["D:\\a.txt"]);
  await host.close();

  const answers = host.lines.filter((line) => "id" in line);
  const ids = answers.map((line) => line.id);
  expect(new Set(ids.filter((id) => id !== null)).size).toBe(
    ids.filter((id) => id !== null).length,
  );
  expect(answers.filter((line) => line.id === null)).toHaveLength(2);
  for (const id of [noCommand, numberCommand]) {
    expect(answers.find((line) => line.id === id)?.error).toBe("invalid request: no command");
  }
  // Nothing refused reached the desktop, and no web address was opened but a web address.
  expect(host.desktopActions()).toEqual([]);
});
