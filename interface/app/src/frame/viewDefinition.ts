import type { Icon } from '@tabler/icons-react';
import type { Api } from '@tavio/norvel-api';
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { OpenTarget } from './openTarget';

/** A palette entry a view offers; choosing it hands the view an intent with this action. */
export interface ViewAction {
  /** The intent's action name, as the view's `useViewIntent` handlers know it. */
  action: string;
  label: string;
  keywords?: readonly string[];
  payload?: unknown;
  /** Carried out over the current page (a drawer) instead of switching to the view. */
  stay?: boolean;
}

/** Everything the frame needs to know about a view; each view folder exports one. */
export interface ViewDefinition {
  id: string;
  /** The short word under the rail icon. */
  label: string;
  /** The full name, in tooltips and the palette ("导入中心"). */
  title: string;
  icon: Icon;
  /** The view lists something in the context pane beside it. */
  pane: boolean;
  /** More words the palette finds the view by. */
  keywords?: readonly string[];
  actions?: readonly ViewAction[];
  /** More palette entries read from the service when the palette opens (the service's calculators). */
  loadActions?: (api: Api) => Promise<readonly ViewAction[]>;
  /** Kinds of open target this view shows; the frame hands them over as an "open" intent. */
  opens?: readonly OpenTarget['kind'][];
  component: LazyExoticComponent<ComponentType>;
  /** Rendered by the frame over every page (a drawer the view's actions open). */
  overlay?: LazyExoticComponent<ComponentType>;
}

/** A component loaded on first use from a module's named export. */
export function lazyNamed<M>(load: () => Promise<M>, pick: (module: M) => ComponentType): LazyExoticComponent<ComponentType> {
  return lazy(() => load().then((module) => ({ default: pick(module) })));
}

/** What a view is asked to do; the serial tells two equal requests apart. */
export interface ViewIntent {
  view: string;
  action: string;
  payload: unknown;
  serial: number;
}
