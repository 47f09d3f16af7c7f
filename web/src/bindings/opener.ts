// The link opener: hands an address to the system's default application.
import { invoke } from "../bridge";

export async function openUrl(url: string): Promise<void> {
  await invoke("opener|open_url", { url });
}
