// The SwitchBot cloud as the page's backend: every operation is one or two of
// the requests that the native side signs and sends.
import { mapDevices, mapScenes, type Backend, type CommandBody, type DeviceList, type StatusRecord } from "./backend";
import { apiRequest } from "./commands";

// Ids go into paths percent-encoded; the native allow-list refuses any that
// still holds a character other than letters, digits, "-" and "_".
const encode = encodeURIComponent;

export class CloudBackend implements Backend {
  readonly isDemo = false;

  /**
   * Devices and scenes, asked for together. Without scenes the list still
   * shows (no scenes); without devices it fails at once.
   */
  async list(): Promise<DeviceList> {
    const devicesBody = apiRequest("GET", "/devices");
    const scenesBody = apiRequest("GET", "/scenes").catch(() => null);
    return { devices: mapDevices(await devicesBody), scenes: mapScenes(await scenesBody) };
  }

  // A body that is not a record is a failed read: the views read fields of it.
  async status(deviceId: string): Promise<StatusRecord> {
    const body = await apiRequest("GET", `/devices/${encode(deviceId)}/status`);
    if (typeof body !== "object" || body === null || Array.isArray(body)) {
      throw new TypeError("the status is not a record");
    }
    return body as StatusRecord;
  }

  async send(deviceId: string, body: CommandBody): Promise<void> {
    await apiRequest("POST", `/devices/${encode(deviceId)}/commands`, body);
  }

  async runScene(sceneId: string): Promise<void> {
    await apiRequest("POST", `/scenes/${encode(sceneId)}/execute`);
  }
}
