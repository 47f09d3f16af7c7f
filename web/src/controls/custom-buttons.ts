// A remote's custom infrared buttons on its card: the names the user saved,
// pressed with "customize" commands, the arrows among them as a D-pad; and
// an editor to add and remove names. The control rebuilds itself after its
// own changes; an editor that the user opened or used stays open through
// renders of the page until they close it or leave the screen.
import type { CustomButtonsControl } from "../../catalog/types";
import { keepingPlace, keepUnapplied, markApplied, unappliedChoice } from "../app/place";
import { customizeBody, layoutButtons, splitButtonNames, withNames, type DpadPosition } from "../button-names";
import { buildElement, type Child } from "../dom";
import { customButtonBusyKey } from "../flows";
import { translate } from "../i18n";
import { iconElement } from "../icons";
import type { ControlContext } from "./context";

export function renderCustomButtons(context: ControlContext, control: CustomButtonsControl): HTMLElement {
  const { device, prefs } = context;
  const container = buildElement("div", { class: "stack" });
  const saved = () => prefs.customButtons[device.id] ?? [];
  const editorKey = `${device.id}:custom`;
  const editor = unappliedChoice<{ open: boolean }>(editorKey) ?? { open: saved().length === 0 && !control.collapsed };
  const keepEditor = (open: boolean) => {
    keepUnapplied(editorKey, editor).open = open;
    keepingPlace(fillContainer);
  };
  const toggleEditor = () => keepEditor(!editor.open);
  const save = (names: string[]) => {
    if (names.length > 0) prefs.customButtons[device.id] = names;
    else delete prefs.customButtons[device.id];
    context.savePrefs();
    keepEditor(editor.open);
  };
  const fillContainer = () => {
    const editing = editor.open;
    const names = saved();
    if (names.length === 0 && !editing) {
      const label = control.label || translate("Add buttons");
      const add = translate("+ {label} from your SwitchBot app", { label });
      fill(container, [buildElement("button", { class: "link", type: "button", "data-key": "editor", onClick: toggleEditor }, add)]);
      return;
    }
    const head = buildElement(
      "div",
      { class: "row" },
      buildElement("span", { class: "row-label" }, control.label || translate("My buttons")),
      buildElement(
        "button",
        { class: "link", type: "button", "data-key": "editor", onClick: toggleEditor },
        translate(editing ? "Done" : "Edit"),
      ),
    );
    fill(container, [head, ...(editing ? editorRows(names, save) : buttonRows(context, names))]);
  };

  fillContainer();
  return container;
}

function fill(container: HTMLElement, children: readonly Child[]): void {
  container.replaceChildren(...children.filter((child): child is Node => child instanceof Node));
}

/** The saved names as buttons: a D-pad with the row under it when the arrows allow, then the rest. */
function buttonRows(context: ControlContext, names: readonly string[]): Child[] {
  const { dpad, navRow, others } = layoutButtons(names);
  return [dpad && dpadGrid(context, dpad), buttonGrid(context, navRow, "button-grid nav-row"), buttonGrid(context, others)];
}

function pressButton(context: ControlContext, name: string, className: string, face: Child): HTMLElement {
  const busyKey = customButtonBusyKey(context.device.id, name);
  return buildElement(
    "button",
    {
      class: className,
      type: "button",
      title: name,
      disabled: context.isBusy(busyKey),
      onClick: () => context.run(busyKey, customizeBody(name)),
    },
    face,
  );
}

function buttonGrid(context: ControlContext, names: readonly string[], className = "button-grid"): Child {
  return (
    names.length > 0 &&
    buildElement(
      "div",
      { class: className },
      names.map((name) => pressButton(context, name, "btn small", name)),
    )
  );
}

// Reading order of the 3 × 3 grid; the corners stay empty.
const dpadCells: readonly (DpadPosition | undefined)[] = [
  undefined, "up", undefined,
  "left", "ok", "right",
  undefined, "down", undefined,
];

function dpadGrid(context: ControlContext, dpad: ReadonlyMap<DpadPosition, string>): HTMLElement {
  const cell = (position: DpadPosition | undefined) => {
    const name = position && dpad.get(position);
    if (position === undefined || name === undefined) return buildElement("div", {});
    const face = position === "ok" ? "OK" : iconElement(`chevron-${position}`, 16);
    return pressButton(context, name, `dpad-btn ${position}`, face);
  };
  return buildElement("div", { class: "dpad" }, dpadCells.map(cell));
}

/** The editor: the saved names with their remove buttons, a box to add more, and a hint. */
function editorRows(names: readonly string[], save: (names: string[]) => void): Child[] {
  const input = buildElement("input", {
    class: "text",
    type: "text",
    maxLength: 300,
    placeholder: translate("Button names, e.g. Up, Down, OK"),
    onKeydown: (event: KeyboardEvent) => {
      if (event.key === "Enter") add();
    },
  });
  // Names already saved are dropped (case counts); with none left the text stays.
  const add = () => {
    const fresh = splitButtonNames(input.value).filter((name) => !names.includes(name));
    if (fresh.length === 0) return;
    markApplied(input);
    save(withNames(names, fresh));
  };
  const chip = (name: string) =>
    buildElement(
      "div",
      { class: "custom-btn" },
      buildElement("span", { class: "chip-static" }, name),
      buildElement(
        "button",
        {
          class: "icon-btn danger",
          type: "button",
          "aria-label": translate("Remove {name}", { name }),
          onClick: () => save(names.filter((other) => other !== name)),
        },
        iconElement("x", 12),
      ),
    );
  return [
    names.length > 0 && buildElement("div", { class: "button-grid" }, names.map(chip)),
    buildElement(
      "div",
      { class: "pair grow" },
      input,
      buildElement("button", { class: "btn small", type: "button", onClick: add }, translate("Add")),
    ),
    buildElement(
      "p",
      { class: "hint" },
      translate(
        "Only buttons you added to this remote yourself in the SwitchBot app work here, typed exactly as named there (separate several with commas). Settings → Find custom buttons can look for them.",
      ),
    ),
  ];
}
