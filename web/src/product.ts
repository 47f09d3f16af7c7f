// What the about block says of the product.
import { version } from "../package.json";

export const productName = "Tovik";
export const productVersion: string = version;
/** The product's web page, opened from the about block. */
export const productPage = "https://tovik.app/";
