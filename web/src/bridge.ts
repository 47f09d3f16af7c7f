// The page's one way to the native side. The shell injects the bridge object
// before any page script runs, so its presence is how the page knows it runs
// inside the program; in a plain browser every call rejects at once.

interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** False when the program found at start-up that the page's storage cannot be written. */
  readonly storageWritable?: boolean;
}

declare global {
  interface Window {
    __TOVIK_BRIDGE__?: ShellBridge;
  }
}

const bridge: ShellBridge | undefined = globalThis.window?.__TOVIK_BRIDGE__;

export const inApp: boolean = bridge !== undefined;

/** Whether what the page stores outlives the program; a plain browser's storage tells by itself. */
export const storageWritable: boolean = bridge?.storageWritable !== false;

export function invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
  if (bridge === undefined) {
    return Promise.reject(new Error(`"${command}" needs the Tovik shell`));
  }
  return bridge.invoke(command, args);
}
