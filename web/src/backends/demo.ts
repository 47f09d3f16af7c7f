// The demo: the sample account served from memory after short delays, with
// commands changing the sample statuses as the real devices would. No native
// command and no network.
import { translate } from "../i18n";
import type { Backend, CommandBody, DeviceList, StatusRecord } from "./backend";
import { demoCustomButtons, demoDevices, demoScenes, demoStatuses } from "./demo-data";
import { CommandError } from "./errors";

// The page's own copy of the sample statuses: every simulated change lasts
// until the page is loaded again, across leaving and entering the demo.
const statuses = new Map([...demoStatuses].map(([id, status]) => [id, structuredClone(status) as StatusRecord]));

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class DemoBackend implements Backend {
  readonly isDemo = true;

  async list(): Promise<DeviceList> {
    await wait(250);
    return {
      devices: demoDevices.map((device) => ({ ...device, name: translate(device.name) })),
      scenes: demoScenes.map((scene) => ({ ...scene, name: translate(scene.name) })),
    };
  }

  async status(deviceId: string): Promise<StatusRecord> {
    await wait(120);
    return structuredClone(statuses.get(deviceId) ?? {});
  }

  /** Fails like SwitchBot (3005) for a custom button the remote does not know. */
  async send(deviceId: string, body: CommandBody): Promise<void> {
    await wait(250);
    if (body.commandType === "customize" && !demoCustomButtons.get(deviceId)?.has(body.command)) {
      throw new CommandError("api", "invalid value", 3005);
    }
    console.info("[demo] command", deviceId, body);
    simulateCommand(deviceId, body);
  }

  async runScene(sceneId: string): Promise<void> {
    await wait(300);
    console.info("[demo] scene", sceneId);
  }
}

const asNumber = (parameter: CommandBody["parameter"]) => Number(parameter);

/** Writes a command's effect into the sample status of the device. */
export function simulateCommand(deviceId: string, { command, parameter }: CommandBody): void {
  let status = statuses.get(deviceId);
  if (status === undefined) {
    status = {};
    statuses.set(deviceId, status);
  }
  switch (command) {
    case "turnOn":
    case "turnOff": {
      const on = command === "turnOn";
      if (deviceId === "demo-relay2") status[`switch${String(parameter)}Status`] = on ? 1 : 0;
      else if (deviceId === "demo-curtain") status.slidePosition = on ? 0 : 100;
      else status.power = on ? "on" : "off";
      break;
    }
    case "setBrightness":
      status.brightness = asNumber(parameter);
      break;
    case "setColor":
      status.color = parameter;
      break;
    case "setColorTemperature":
      status.colorTemperature = asNumber(parameter);
      break;
    case "setPosition": {
      const text = String(parameter);
      status.slidePosition = Number(text.slice(text.lastIndexOf(",") + 1));
      break;
    }
    case "lock":
    case "unlock":
      status.lockState = command;
      break;
    case "setWindSpeed":
      status.fanSpeed = asNumber(parameter);
      break;
    case "setWindMode":
      status.mode = parameter;
      break;
    case "start":
    case "startClean":
      status.workingStatus = "Clearing";
      break;
    case "dock":
      status.workingStatus = "GotoChargeBase";
      break;
    case "pause":
      status.workingStatus = "Paused";
      break;
    case "setMode":
      status.mode =
        typeof parameter === "object" && parameter !== null && Object.hasOwn(parameter, "mode")
          ? parameter.mode
          : asNumber(parameter);
      break;
    default:
      break;
  }
}

