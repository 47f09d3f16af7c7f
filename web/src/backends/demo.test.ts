// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import type { CommandBody } from "./backend";
import { DemoBackend } from "./demo";

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  setLanguage("en");
});

const demo = new DemoBackend();
const command = (name: string, parameter: CommandBody["parameter"] = "default"): CommandBody => ({
  command: name,
  parameter,
  commandType: "command",
});
const customize = (name: string): CommandBody => ({ command: name, parameter: "default", commandType: "customize" });

// Settles `promise` by moving the clock `ms` on; fails if it settles earlier.
async function after<T>(ms: number, promise: Promise<T>): Promise<T> {
  let settled = false;
  promise.then(
    () => (settled = true),
    () => (settled = true),
  );
  await vi.advanceTimersByTimeAsync(ms - 1);
  expect(settled).toBe(false);
  await vi.advanceTimersByTimeAsync(1);
  return promise;
}

describe("DemoBackend", () => {
  it("lists 24 devices, 17 physical then 7 infrared, and two scenes, after 250 ms", async () => {
    expect(demo.isDemo).toBe(true);
    const list = await after(250, demo.list());
    expect(list.devices).toHaveLength(24);
    expect(list.devices.filter((device) => device.kind === "physical")).toHaveLength(17);
    expect(list.devices.slice(17).every((device) => device.kind === "infrared" && device.cloud === undefined)).toBe(true);
    expect(list.devices.find((device) => device.id === "demo-nocloud")?.cloud).toBe(false);
    expect(list.scenes).toEqual([
      { id: "demo-scene-movie", name: "Movie night" },
      { id: "demo-scene-leave", name: "Leaving home" },
    ]);
  });

  it("names the sample devices and scenes in the language of the moment of listing", async () => {
    setLanguage("es");
    const list = await after(250, demo.list());
    expect(list.devices[0]?.name).toBe("Lámpara del escritorio");
    expect(list.devices.find((device) => device.id === "demo-unknown")?.type).toBe("Quantum Toaster");
  });

  it("reads a copy of a status after 120 ms, and an empty record for a device without one", async () => {
    const status = await after(120, demo.status("demo-meter"));
    expect(status).toEqual({ temperature: 22.1, humidity: 51, CO2: 1320, battery: 100 });
    status.CO2 = 0;
    expect((await after(120, demo.status("demo-meter"))).CO2).toBe(1320);
    expect(await after(120, demo.status("demo-tv"))).toEqual({});
    expect(await after(120, demo.status("constructor"))).toEqual({});
  });

  it("fails a custom button the remote does not know, case included, like SwitchBot (3005)", async () => {
    const refused = after(250, demo.send("demo-tv", customize("up")));
    await expect(refused).rejects.toMatchObject({ kind: "api", code: 3005, message: "invalid value" });
    await expect(after(250, demo.send("demo-tv", customize("Up")))).resolves.toBeUndefined();
    await expect(after(250, demo.send("demo-diy", customize("p1")))).resolves.toBeUndefined();
    await expect(after(250, demo.send("demo-ac", customize("Up")))).rejects.toMatchObject({ code: 3005 });
    expect(console.info).toHaveBeenCalledWith("[demo] command", "demo-tv", customize("Up"));
  });

  it("runs a scene after 300 ms and changes nothing", async () => {
    await after(300, demo.runScene("demo-scene-movie"));
    expect(console.info).toHaveBeenCalledWith("[demo] scene", "demo-scene-movie");
  });

  it.each([
    ["demo-relay2", command("turnOn", "2"), { switch2Status: 1, switch1Status: 1 }],
    ["demo-relay2", command("turnOff", "1"), { switch1Status: 0 }],
    ["demo-curtain", command("turnOff"), { slidePosition: 100 }],
    ["demo-curtain", command("turnOn"), { slidePosition: 0 }],
    ["demo-curtain", command("setPosition", "0,ff,40"), { slidePosition: 40 }],
    ["demo-curtain", command("setPosition", "65"), { slidePosition: 65 }],
    ["demo-strip", command("turnOn"), { power: "on" }],
    ["demo-bulb", command("setBrightness", "35"), { brightness: 35 }],
    ["demo-bulb", command("setColor", "10:20:30"), { color: "10:20:30" }],
    ["demo-bulb", command("setColorTemperature", 5000), { colorTemperature: 5000 }],
    ["demo-lock", command("unlock"), { lockState: "unlock" }],
    ["demo-fan", command("setWindSpeed", "80"), { fanSpeed: 80 }],
    ["demo-fan", command("setWindMode", "baby"), { mode: "baby" }],
    ["demo-vacuum", command("startClean", { action: "sweep" }), { workingStatus: "Clearing" }],
    ["demo-vacuum", command("pause"), { workingStatus: "Paused" }],
    ["demo-vacuum", command("dock"), { workingStatus: "GotoChargeBase" }],
    ["demo-purifier", command("setMode", { mode: 3, fanGear: 1 }), { mode: 3 }],
    ["demo-thermo", command("setMode", "2"), { mode: 2 }],
    ["demo-thermo", command("setManualModeTemperature", "22"), { temperature: 19.5 }],
    ["demo-nocloud", command("turnOn"), { power: "on" }],
  ])("%s after %j reads %j", async (id, body, expected) => {
    await after(250, demo.send(id, body));
    expect(await after(120, demo.status(id))).toMatchObject(expected);
  });

  it("keeps a change for the page's life, whatever backend object reads it", async () => {
    await after(250, demo.send("demo-plug", command("turnOff")));
    expect((await after(120, new DemoBackend().status("demo-plug"))).power).toBe("off");
  });
});
