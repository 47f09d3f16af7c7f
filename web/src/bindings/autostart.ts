// The start-at-login facility: the program registers itself to start when the
// user logs in.
import { invoke } from "../bridge";

export async function isEnabled(): Promise<boolean> {
  return (await invoke("autostart|is_enabled")) === true;
}

export async function enable(): Promise<void> {
  await invoke("autostart|enable");
}

export async function disable(): Promise<void> {
  await invoke("autostart|disable");
}
