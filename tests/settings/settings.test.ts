// settings.json as the program meets it at start and leaves it. The rules in detail are in
// app/tests/settings_json_test.cpp and app/tests/settings_test.cpp.

import { expect } from "vitest";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import { test } from "../support/test";
import { until } from "../support/wait";

const INVALID = '{\n  "theme": "tamsi ąžuolas",\n  "auto_update": false,\n}';

function settingsPath(machine: Machine): string {
  return `${machine.settingsFolder}\\settings.json`;
}

test("an invalid file is set aside, named with its fault, and the program runs on defaults", async ({
  machine,
}) => {
  machine.write(settingsPath(machine), INVALID);
  machine.addDrive("D");
  const host = await Headless.start(machine);
  // The new drive is saved at once: by then the user's file must be safe.
  await until("the new drive saved", () => {
    const path = settingsPath(machine);
    return (
      machine.exists(path) && machine.read(path) !== INVALID && machine.readSettings().drives.D
    );
  });
  expect(machine.read(`${settingsPath(machine)}.bad`)).toBe(INVALID);
  expect(machine.log()).toContain(
    `ERROR [krv_duvoro::settings] settings file ${settingsPath(machine)} is invalid ` +
      "(trailing comma at line 4 column 1); using defaults",
  );
  const settings = await host.call("get_settings");
  expect(settings).toMatchObject({ theme: "system", auto_update: true, drives: { D: true } });
  expect(machine.readSettings()).toEqual(settings);
});

test("a file that cannot be read is moved aside before the first save, not overwritten", async ({
  machine,
}) => {
  // Not even an administrator reads a folder as a file.
  machine.remove(settingsPath(machine));
  machine.write(`${settingsPath(machine)}\\keep.txt`, "the user's");
  machine.addDrive("D");
  await Headless.start(machine);
  await until("the new drive saved", () => {
    const path = settingsPath(machine);
    return machine.exists(`${path}.bad`) && machine.exists(path) && machine.readSettings().drives.D;
  });
  expect(machine.read(`${settingsPath(machine)}.bad\\keep.txt`)).toBe("the user's");
  expect(machine.log()).toContain(`cannot read ${settingsPath(machine)}: `);
});

test("members that this version does not know survive its saves", async ({ machine }) => {
  machine.writeSettings({
    theme: "dark",
    ...{ "naujas ž": { b: 1.5, a: ["😀", null] }, Theme: 1 },
  });
  const host = await Headless.start(machine);
  // Written before the answer comes.
  await host.changeSettings({ theme: "light" });
  const text = machine.read(settingsPath(machine));
  expect(text).toMatch(/"auto_update": false,\n {2}"Theme": 1,\n {2}"naujas ž": \{\n {4}"a": \[/);
  expect(machine.readSettings()).toMatchObject({ theme: "light", "naujas ž": { a: ["😀", null] } });
});
