// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { IconSet, iconElement, iconKey, iconNames, iconNode, svgElement, type SvgNode } from "./icons";

const box = IconSet.get("Box");
const drawingOf = (name: string) => iconNode(name)[2];

describe("icon names", () => {
  it.each([
    ["chevron-down", "ChevronDown"],
    ["volume-1", "Volume1"],
    ["Chevron-Down", "ChevronDown"],
    ["chevrondown", "Chevrondown"],
    ["radio--receiver", "RadioReceiver"],
    ["", ""],
  ])("%j has the key %j", (name, key) => {
    expect(iconKey(name)).toBe(key);
  });

  it("finds each of the 48 names under its own drawing", () => {
    expect(iconNames).toHaveLength(48);
    expect(IconSet.size).toBe(48);
    for (const name of iconNames) {
      expect(IconSet.has(iconKey(name)), name).toBe(true);
      if (name !== "box") expect(drawingOf(name), name).not.toBe(box);
    }
  });

  it("lets a capitalised name find the same icon", () => {
    expect(drawingOf("Chevron-Down")).toBe(drawingOf("chevron-down"));
    expect(drawingOf("Volume-X")).toBe(IconSet.get("VolumeX"));
  });

  it.each(["chevrondown", "garage-door", "", "__proto__", "constructor", "to-string"])("draws the box for %j", (name) => {
    expect(drawingOf(name)).toBe(box);
  });
});

describe("drawings", () => {
  // These drawings tell the Lucide release apart; a package update that redraws them fails here.
  it.each<[string, SvgNode[]]>([
    [
      "box",
      [
        ["path", { d: "M21 8a2 2 0 0 0-1-1.73l-7-4a2 2 0 0 0-2 0l-7 4A2 2 0 0 0 3 8v8a2 2 0 0 0 1 1.73l7 4a2 2 0 0 0 2 0l7-4A2 2 0 0 0 21 16Z" }],
        ["path", { d: "m3.3 7 8.7 5 8.7-5" }],
        ["path", { d: "M12 22V12" }],
      ],
    ],
    ["x", [["path", { d: "M18 6 6 18" }], ["path", { d: "m6 6 12 12" }]]],
    ["chevron-down", [["path", { d: "m6 9 6 6 6-6" }]]],
    [
      "lock",
      [
        ["rect", { width: "18", height: "11", x: "3", y: "11", rx: "2", ry: "2" }],
        ["path", { d: "M7 11V7a5 5 0 0 1 10 0v4" }],
      ],
    ],
    ["play", [["path", { d: "M5 5a2 2 0 0 1 3.008-1.728l11.997 6.998a2 2 0 0 1 .003 3.458l-12 7A2 2 0 0 1 5 19z" }]]],
    [
      "tv",
      [
        ["path", { d: "m17 2-5 5-5-5" }],
        ["rect", { width: "20", height: "15", x: "2", y: "7", rx: "2" }],
      ],
    ],
    [
      "toggle-right",
      [
        ["circle", { cx: "15", cy: "12", r: "3" }],
        ["rect", { width: "20", height: "14", x: "2", y: "5", rx: "7" }],
      ],
    ],
  ])("%s is drawn as Lucide draws it", (name, elements) => {
    expect(drawingOf(name)).toEqual(elements);
  });

  it("draws settings as the gear outline and a circle", () => {
    const [gear, hub] = drawingOf("settings") ?? [];
    expect(gear?.[0]).toBe("path");
    expect(String(gear?.[1].d)).toMatch(/^M9\.671 4\.136a2\.34 2\.34 0 0 1 4\.659 0/);
    expect(hub).toEqual(["circle", { cx: "12", cy: "12", r: "3" }]);
  });
});

describe("iconElement", () => {
  it.each([
    [undefined, "16"],
    [18, "18"],
    [12, "12"],
  ])("at size %s is an outline %s px square on the 24-unit grid", (size, px) => {
    const svg = iconElement("tv", size);
    expect(svg.namespaceURI).toBe("http://www.w3.org/2000/svg");
    expect(svg.getAttributeNames()).toEqual([
      "xmlns",
      "width",
      "height",
      "viewBox",
      "fill",
      "stroke",
      "stroke-width",
      "stroke-linecap",
      "stroke-linejoin",
      "aria-hidden",
    ]);
    expect([svg.getAttribute("width"), svg.getAttribute("height")]).toEqual([px, px]);
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("stroke-width")).toBe("2");
    expect(svg.getAttribute("stroke")).toBe("currentColor");
    expect(svg.getAttribute("fill")).toBe("none");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect([...svg.children].map((child) => [child.namespaceURI, child.tagName])).toEqual([
      ["http://www.w3.org/2000/svg", "path"],
      ["http://www.w3.org/2000/svg", "rect"],
    ]);
  });

  it("builds a fresh element on every call", () => {
    expect(iconElement("x")).not.toBe(iconElement("x"));
  });
});

describe("svgElement", () => {
  it("builds nested SVG elements in order, with numbers as text and absent values left out", () => {
    const group = svgElement(["g", { opacity: 0.5, id: undefined }, [["circle", { r: 3 }], ["g", {}, [["rect", { rx: "2" }]]]]]);
    expect(group.namespaceURI).toBe("http://www.w3.org/2000/svg");
    expect(group.getAttribute("opacity")).toBe("0.5");
    expect(group.hasAttribute("id")).toBe(false);
    expect([...group.children].map((child) => child.tagName)).toEqual(["circle", "g"]);
    expect(group.children[0]?.getAttribute("r")).toBe("3");
    const rect = group.children[1]?.firstElementChild;
    expect([rect?.namespaceURI, rect?.tagName, rect?.getAttribute("rx")]).toEqual(["http://www.w3.org/2000/svg", "rect", "2"]);
  });
});
