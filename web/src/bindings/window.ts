// The shell's window operations that the page may use: only hiding.
import { invoke } from "../bridge";

export async function hideWindow(label: string): Promise<void> {
  await invoke("window|hide", { label });
}
