/** The intent that opens a local tool in the drawer over the current page. */
export const openToolAction = 'open-tool';

/** The intent that shows a tool (local id or server key) in the tools view. */
export const showToolAction = 'show-tool';
