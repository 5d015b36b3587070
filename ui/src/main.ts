// The shared styles come first, so that a component's own rules win over them.
import "./shell/tokens.css";
import "./shell/base.css";
import "./shell/controls.css";
import { startPage } from "./shell/page";

void startPage();
