// Texts of the dossier that callers need without loading the PDF writer.

/** The reason on the placeholder page of a file that cannot be read. */
export const DOSSIER_UNREADABLE_REASON = '该文件无法读取（可能已加密或损坏），原件仍保存在案件材料中';
/** The reason on the placeholder page of a format that cannot be merged. */
export const DOSSIER_UNMERGEABLE_REASON = '该格式无法合并进卷宗，原件仍保存在案件材料中';
