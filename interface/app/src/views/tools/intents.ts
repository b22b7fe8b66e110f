/** The intent that opens a local tool in the drawer over the current page. */
export const openToolAction = 'open-tool';
