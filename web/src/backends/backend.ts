// What the page knows of an account's devices and scenes, the one interface
// through which it reaches them (the SwitchBot cloud or the demo), and the
// mapping of SwitchBot's device-list body into the page's records.
import type { DeviceKind } from "../../catalog/types";

export interface Device {
  readonly id: string;
  readonly name: string;
  readonly kind: DeviceKind;
  readonly type: string;
  readonly hubId?: string;
  /** Physical devices only; only false means the cloud service is off. */
  readonly cloud?: boolean;
}

export interface Scene {
  readonly id: string;
  readonly name: string;
}

export interface DeviceList {
  /** Physical devices first, then infrared remotes, each in SwitchBot's order. */
  readonly devices: readonly Device[];
  readonly scenes: readonly Scene[];
}

/** A device's status: SwitchBot's status body as received. */
export type StatusRecord = Record<string, unknown>;

export interface CommandBody {
  readonly command: string;
  /** "default" when the command takes none. */
  readonly parameter: string | number | Readonly<Record<string, unknown>>;
  readonly commandType: "command" | "customize";
}

export interface Backend {
  readonly isDemo: boolean;
  list(): Promise<DeviceList>;
  status(deviceId: string): Promise<StatusRecord>;
  send(deviceId: string, body: CommandBody): Promise<void>;
  runScene(sceneId: string): Promise<void>;
}

// A member that must be text when present; anything else means the body is
// not what the page can show, and the load fails.
function optionalText(entry: Record<string, unknown>, key: string): string | undefined {
  const value = entry[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string") throw new TypeError(`${key} is not text`);
  return value;
}

function requiredText(entry: Record<string, unknown>, key: string): string {
  const value = optionalText(entry, key);
  if (value === undefined) throw new TypeError(`${key} is missing`);
  return value;
}

function entries(body: Record<string, unknown>, key: string): Record<string, unknown>[] {
  const list = body[key];
  if (list === undefined || list === null) return [];
  if (!Array.isArray(list)) throw new TypeError(`${key} is not a list`);
  return list as Record<string, unknown>[];
}

function toDevice(entry: Record<string, unknown>, kind: DeviceKind): Device {
  const id = requiredText(entry, "deviceId");
  const name = optionalText(entry, "deviceName")?.trim() || id;
  const type = optionalText(entry, kind === "physical" ? "deviceType" : "remoteType") ?? "";
  const device = { id, name, kind, type, hubId: entry.hubDeviceId as string | undefined };
  return kind === "physical" ? { ...device, cloud: entry.enableCloudService as boolean | undefined } : device;
}

/** The devices of a device-list body ("GET" "/devices"); none for a null body. */
export function mapDevices(body: unknown): Device[] {
  if (body === undefined || body === null) return [];
  const record = body as Record<string, unknown>;
  return [
    ...entries(record, "deviceList").map((entry) => toDevice(entry, "physical")),
    ...entries(record, "infraredRemoteList").map((entry) => toDevice(entry, "infrared")),
  ];
}

/** The scenes of a scene-list body ("GET" "/scenes"); none for a null body. */
export function mapScenes(body: unknown): Scene[] {
  if (body === undefined || body === null) return [];
  if (!Array.isArray(body)) throw new TypeError("the scene list is not a list");
  return body.map((entry: Record<string, unknown>) => {
    const id = requiredText(entry, "sceneId");
    return { id, name: optionalText(entry, "sceneName") ?? id };
  });
}

function isDevice(value: unknown): value is Device {
  if (typeof value !== "object" || value === null) return false;
  const { id, name, kind, type } = value as Record<string, unknown>;
  return (
    typeof id === "string" &&
    typeof name === "string" &&
    (kind === "physical" || kind === "infrared") &&
    typeof type === "string"
  );
}

function isScene(value: unknown): value is Scene {
  if (typeof value !== "object" || value === null) return false;
  const { id, name } = value as Record<string, unknown>;
  return typeof id === "string" && typeof name === "string";
}

/** Whether a stored value has the shape of a `DeviceList`, so the views can rely on it. */
export function isDeviceList(value: unknown): value is DeviceList {
  if (typeof value !== "object" || value === null) return false;
  const { devices, scenes } = value as Record<string, unknown>;
  return Array.isArray(devices) && devices.every(isDevice) && Array.isArray(scenes) && scenes.every(isScene);
}
