// @vitest-environment happy-dom
import { describe, expect, it, vi } from "vitest";
import { buildElement } from "./dom";

describe("buildElement", () => {
  it("sets listeners, class, style, properties and attributes by the name's form", () => {
    const click = vi.fn();
    const button = buildElement("button", {
      onClick: click,
      class: "btn small",
      style: { color: "red" },
      disabled: true,
      title: "Refresh",
      "aria-label": "Refresh",
      "data-id": 7,
      hidden: false,
      tabindex: null,
      autofocus: undefined,
    });
    expect(button.className).toBe("btn small");
    expect(button.style.color).toBe("red");
    expect(button.disabled).toBe(true);
    expect(button.title).toBe("Refresh");
    expect(button.getAttribute("aria-label")).toBe("Refresh");
    expect(button.getAttribute("data-id")).toBe("7");
    expect(button.hasAttribute("hidden")).toBe(false);
    expect(button.hasAttribute("tabindex")).toBe(false);
    button.disabled = false;
    button.click();
    expect(click).toHaveBeenCalledOnce();
  });

  it("writes an attribute that is true as present and empty", () => {
    expect(buildElement("div", { "data-open": true }).getAttribute("data-open")).toBe("");
  });

  it("turns off capitals, correction, completion and spell checking in every input", () => {
    const input = buildElement("input", { type: "password", class: "text" });
    expect(["autocapitalize", "autocorrect", "autocomplete", "spellcheck"].map((name) => input.getAttribute(name))).toEqual(
      ["off", "off", "off", "false"],
    );
  });

  it("adds children one level flat, as nodes or as text, never as markup", () => {
    const inner = document.createElement("b");
    const element = buildElement("p", {}, "<i>x</i>", [inner, 0, null], undefined, false, ["a", ["nested"] as never]);
    expect(element.childNodes).toHaveLength(5);
    expect(element.querySelector("i")).toBeNull();
    expect(element.firstChild?.textContent).toBe("<i>x</i>");
    expect(element.childNodes[1]).toBe(inner);
    expect(element.textContent).toBe("<i>x</i>0anested");
  });
});
