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

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A member that is text, or nothing: a member of another type counts as absent.
function text(entry: Record<string, unknown>, key: string): string | undefined {
  const value = entry[key];
  return typeof value === "string" ? value : undefined;
}

// The entries of a list member; none when the body has no such list.
function entries(body: unknown, key: string): unknown[] {
  const list = isRecord(body) ? body[key] : undefined;
  return Array.isArray(list) ? list : [];
}

// An entry without an id can be neither shown nor reached: it is left out.
function toDevice(entry: unknown, kind: DeviceKind): Device[] {
  if (!isRecord(entry)) return [];
  const id = text(entry, "deviceId");
  if (id === undefined) return [];
  const name = text(entry, "deviceName")?.trim() || id;
  const type = text(entry, kind === "physical" ? "deviceType" : "remoteType") ?? "";
  const device = { id, name, kind, type, hubId: entry.hubDeviceId as string | undefined };
  return [kind === "physical" ? { ...device, cloud: entry.enableCloudService as boolean | undefined } : device];
}

/**
 * The devices of a device-list body ("GET" "/devices"): none for a null
 * body. An entry the page cannot read is left out and the rest still shows.
 */
export function mapDevices(body: unknown): Device[] {
  return [
    ...entries(body, "deviceList").flatMap((entry) => toDevice(entry, "physical")),
    ...entries(body, "infraredRemoteList").flatMap((entry) => toDevice(entry, "infrared")),
  ];
}

/** The scenes of a scene-list body ("GET" "/scenes"); none for a body that is not a list. */
export function mapScenes(body: unknown): Scene[] {
  if (!Array.isArray(body)) return [];
  return body.flatMap((entry: unknown) => {
    if (!isRecord(entry)) return [];
    const id = text(entry, "sceneId");
    if (id === undefined) return [];
    return [{ id, name: text(entry, "sceneName") ?? id }];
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
