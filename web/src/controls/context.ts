// What a control needs of the card it sits in: the device, its last status,
// the preferences, and the ways to send a command and to render again. The
// card builds one for its device on every render.
import type { CommandBody, Device, StatusRecord } from "../backends/backend";
import type { SendOptions } from "../flows";
import type { Prefs } from "../prefs";

export interface ControlContext {
  readonly device: Device;
  /** The device's last status record; undefined before the first read. */
  readonly status: StatusRecord | undefined;
  readonly prefs: Prefs;
  /** Writes the preferences; false when storage refused them (already reported). */
  readonly savePrefs: () => boolean;
  readonly isBusy: (busyKey: string) => boolean;
  /** Sends one command to this device (through sendCommand). */
  readonly run: (busyKey: string, body: CommandBody, options?: SendOptions) => void;
  readonly rerender: () => void;
}
