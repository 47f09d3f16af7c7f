// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { freshPage, type Answer } from "../testing/fresh-page";

// A stand-in shell that answers "api_request" by path from a table; a value
// that is a function is called, so it can fail or never answer.
function cloud(routes: Record<string, unknown>): Answer {
  return async (command, args) => {
    if (command !== "api_request") return null;
    const route = `${String(args?.method)} ${String(args?.path)}`;
    if (!Object.hasOwn(routes, route)) throw { code: 152, kind: "api", message: `no route ${route}` };
    const answer = routes[route];
    return typeof answer === "function" ? answer() : answer;
  };
}

const never = () => new Promise(() => undefined);

const deviceListBody = {
  deviceList: [
    { deviceId: "B1", deviceName: "  Desk Lamp ", deviceType: "Color Bulb", hubDeviceId: "H1", enableCloudService: true },
    { deviceId: "B2", deviceName: "   ", hubDeviceId: "H1", enableCloudService: false },
    { deviceId: "B3", deviceType: "Meter", hubDeviceId: "H1" },
  ],
  infraredRemoteList: [{ deviceId: "IR1", deviceName: "TV", remoteType: "TV", hubDeviceId: "H1" }],
};

describe("CloudBackend", () => {
  it("asks for devices and scenes together and maps both, physical devices first", async () => {
    const page = await freshPage({
      answer: cloud({
        "GET /devices": deviceListBody,
        "GET /scenes": [{ sceneId: "S1", sceneName: "Good Morning" }],
      }),
    });
    const list = await new page.CloudBackend().list();
    expect(page.calls).toEqual([
      { command: "api_request", args: { method: "GET", path: "/devices", body: null } },
      { command: "api_request", args: { method: "GET", path: "/scenes", body: null } },
    ]);
    expect(list).toEqual({
      devices: [
        { id: "B1", name: "Desk Lamp", kind: "physical", type: "Color Bulb", hubId: "H1", cloud: true },
        { id: "B2", name: "B2", kind: "physical", type: "", hubId: "H1", cloud: false },
        { id: "B3", name: "B3", kind: "physical", type: "Meter", hubId: "H1", cloud: undefined },
        { id: "IR1", name: "TV", kind: "infrared", type: "TV", hubId: "H1" },
      ],
      scenes: [{ id: "S1", name: "Good Morning" }],
    });
  });

  it.each([
    ["a failed scene request", () => Promise.reject({ code: null, kind: "network", message: "down" })],
    ["a null scene body", null],
  ])("lists the devices without scenes after %s", async (_, scenes) => {
    const page = await freshPage({ answer: cloud({ "GET /devices": deviceListBody, "GET /scenes": scenes }) });
    const list = await new page.CloudBackend().list();
    expect(list.devices).toHaveLength(4);
    expect(list.scenes).toEqual([]);
  });

  it("fails with the device request's error at once, without waiting for the scenes", async () => {
    const page = await freshPage({
      answer: cloud({
        "GET /devices": () => Promise.reject({ code: null, kind: "unauthorized", message: "401" }),
        "GET /scenes": never,
      }),
    });
    await expect(new page.CloudBackend().list()).rejects.toMatchObject({ kind: "unauthorized", message: "401" });
  });

  // What cannot be read is left out (or named by its id); the rest still loads.
  const lamp = { deviceId: "B2", deviceName: "Lamp", deviceType: "Color Bulb" };
  const shownLamp = { id: "B2", name: "Lamp", kind: "physical", type: "Color Bulb" };
  const scene = { sceneId: "S1", sceneName: "Night" };
  it.each([
    [
      "a device name and type that are not text",
      { deviceList: [{ deviceId: "B1", deviceName: 7, deviceType: ["Bulb"] }, lamp] },
      [scene],
      { devices: [{ ...shownLamp, id: "B1", name: "B1", type: "" }, shownLamp], scenes: [{ id: "S1", name: "Night" }] },
    ],
    [
      "devices without a text id, and an entry that is no record",
      { deviceList: [{ deviceName: "Lamp" }, { deviceId: 5 }, "B9", lamp], infraredRemoteList: [null] },
      [scene],
      { devices: [shownLamp], scenes: [{ id: "S1", name: "Night" }] },
    ],
    [
      "a device list that is not a list",
      { deviceList: { deviceId: "B1" }, infraredRemoteList: [{ deviceId: "IR1", remoteType: "TV" }] },
      [],
      { devices: [{ id: "IR1", name: "IR1", kind: "infrared", type: "TV", hubId: undefined }], scenes: [] },
    ],
    [
      "a scene list that is not a list",
      { deviceList: [lamp] },
      { sceneId: "S1" },
      { devices: [shownLamp], scenes: [] },
    ],
    [
      "scenes without a text id, and a name that is not text",
      { deviceList: [] },
      [{ sceneName: "Gone" }, 7, { sceneId: "S2", sceneName: false }],
      { devices: [], scenes: [{ id: "S2", name: "S2" }] },
    ],
  ])("still lists the rest after %s", async (_, devices, scenes, expected) => {
    const page = await freshPage({ answer: cloud({ "GET /devices": devices, "GET /scenes": scenes }) });
    expect(await new page.CloudBackend().list()).toEqual(expected);
  });

  it("gives no devices for a null body and none of a kind the body lacks", async () => {
    const page = await freshPage({
      answer: cloud({ "GET /devices": null, "GET /scenes": [] }),
    });
    expect(await new page.CloudBackend().list()).toEqual({ devices: [], scenes: [] });
    const { mapDevices } = await import("./backend");
    expect(mapDevices({ infraredRemoteList: [{ deviceId: "IR1", remoteType: "TV" }] })).toEqual([
      { id: "IR1", name: "IR1", kind: "infrared", type: "TV", hubId: undefined },
    ]);
  });

  it.each([
    ["ABC-12_3", "ABC-12_3"],
    ["a b/é", "a%20b%2F%C3%A9"],
    ["01.x!", "01.x!"],
  ])("puts the id %j into paths as %j", async (id, encoded) => {
    const page = await freshPage({
      answer: cloud({
        [`GET /devices/${encoded}/status`]: { power: "on" },
        [`POST /devices/${encoded}/commands`]: {},
        [`POST /scenes/${encoded}/execute`]: {},
      }),
    });
    const backend = new page.CloudBackend();
    const body = { command: "turnOn", parameter: "default", commandType: "command" } as const;
    expect(await backend.status(id)).toEqual({ power: "on" });
    expect(await backend.send(id, body)).toBeUndefined();
    expect(await backend.runScene(id)).toBeUndefined();
    expect(page.calls.map(({ args }) => args?.body)).toEqual([null, body, null]);
  });

  it("counts a status body that is not a record as a failed read", async () => {
    const page = await freshPage({ answer: cloud({ "GET /devices/B1/status": null }) });
    await expect(new page.CloudBackend().status("B1")).rejects.toThrow();
  });
});

describe("the command wrappers", () => {
  async function wrappers(answer: Answer) {
    await freshPage({ answer });
    return import("./commands");
  }
  const failing: Answer = () => Promise.reject({ code: null, kind: "keychain", message: "locked" });

  it("say whether credentials are stored, why the keyring could not tell, and no for any other failure", async () => {
    expect(await (await wrappers(async () => true)).checkCredentials()).toBe(true);
    expect(await (await wrappers(async () => "true")).checkCredentials()).toBe(false);
    expect(await (await wrappers(failing)).checkCredentials()).toMatchObject({ kind: "keychain", message: "locked" });
    expect(await (await wrappers(() => Promise.reject("no such command"))).checkCredentials()).toBe(false);
  });

  it("take the web view's language when the system's cannot be had or is not text", async () => {
    expect(await (await wrappers(async () => "ja_JP.UTF-8")).systemLanguage()).toBe("ja_JP.UTF-8");
    expect(await (await wrappers(async () => ({ tag: "es" }))).systemLanguage()).toBe(navigator.language);
    expect(await (await wrappers(failing)).systemLanguage()).toBe(navigator.language);
  });

  it("ignore failures of the warm-up and the tray label, and pass others on as received", async () => {
    const rejection = { code: null, kind: "keychain", message: "locked" };
    const commands = await wrappers(() => Promise.reject(rejection));
    await expect(commands.warmUp()).resolves.toBeUndefined();
    await expect(commands.labelTray("Quit", "Open")).resolves.toBeUndefined();
    await expect(commands.clearCredentials()).rejects.toBe(rejection);
    await expect(commands.quitApp()).rejects.toBe(rejection);
    await expect(commands.apiRequest("GET", "/devices")).rejects.toMatchObject({ kind: "keychain" });
  });

  it("turn a saved pair's device list into the devices it can read, and any failure into a CommandError", async () => {
    const saved = await wrappers(async () => deviceListBody);
    expect((await saved.saveCredentials(" t ", "s")).map((device) => device.name)).toEqual([
      "Desk Lamp",
      "B2",
      "B3",
      "TV",
    ]);
    const unreadable = await wrappers(async () => ({
      deviceList: [{ deviceId: 5 }, { deviceId: "B1", deviceName: 7 }],
    }));
    expect((await unreadable.saveCredentials("t", "s")).map((device) => device.name)).toEqual(["B1"]);
    const refused = await wrappers(() => Promise.reject("save_credentials: missing argument token"));
    await expect(refused.saveCredentials("t", "s")).rejects.toMatchObject({
      kind: "unknown",
      message: "save_credentials: missing argument token",
    });
  });
});
