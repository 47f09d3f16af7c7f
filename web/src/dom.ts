// The one way the page makes its elements. Text always goes in as text
// nodes; no caller can pass markup.

/** What a child may be: nodes go in as they are, other values as text, none and false are skipped. */
export type Child = Node | string | number | boolean | null | undefined;

/**
 * Properties of a new element: "on…" with a function adds a listener, "class"
 * the class text, "style" a record of style properties; names the element has
 * as a property (without "-") are set as properties, all others as attributes.
 * None and false leave a name out.
 */
export type Props = Readonly<Record<string, unknown>> & { readonly innerHTML?: never; readonly outerHTML?: never };

export function buildElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  props: Props = {},
  ...children: (Child | readonly Child[])[]
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith("on") && typeof value === "function") {
      element.addEventListener(name.slice(2).toLowerCase(), value as EventListener);
    } else if (name === "class") {
      element.className = String(value);
    } else if (name === "style" && typeof value === "object") {
      Object.assign(element.style, value);
    } else if (name in element && !name.includes("-")) {
      (element as unknown as Record<string, unknown>)[name] = value;
    } else {
      element.setAttribute(name, value === true ? "" : String(value));
    }
  }
  if (element instanceof HTMLInputElement) {
    // No text box of the page holds prose: keys, names and numbers only.
    for (const name of ["autocapitalize", "autocorrect", "autocomplete"]) element.setAttribute(name, "off");
    element.setAttribute("spellcheck", "false");
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    element.append(child instanceof Node ? child : String(child));
  }
  return element;
}
