// Native file and folder choosers (through the desktop portal where there is one).

#include "platform/gtk/gtk_desktop.hpp"

namespace tavio::platform::gtk {

namespace {

// This holds the chooser reference and the caller's callback from `open` until the response
// arrives.
struct PendingDialog {
    GtkFileChooserNative* chooser;
    std::function<void(DialogChoice)> done;
};

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Owning the pending dialog here frees it on every path. Any response other than accept, such
    // as cancel or close, leaves the choice empty, which means cancelled.
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    DialogChoice choice;
    if (response == GTK_RESPONSE_ACCEPT) {
        std::vector<std::string> paths;
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* it = files; it; it = it->next) {
            paths.emplace_back(static_cast<char*>(it->data));
            // Each file name is copied first and then freed, as is the list.
            g_free(it->data);
        }
        g_slist_free(files);
        choice = std::move(paths);
    }
    // The chooser is released before `done` runs, so `done` must not touch the dialog.
    g_object_unref(pending->chooser);
    pending->done(std::move(choice));
}

}  // namespace

void GtkDesktop::open(const OpenDialogOptions& options, std::function<void(DialogChoice)> done) {
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // An empty title falls back to a default that depends on whether a folder or files are being
    // chosen.
    const char* title = options.title.empty() ? (options.directory ? "选择文件夹" : "选择文件") : options.title.c_str();
    // window_ is the parent. Before `buildWindow` it is null, and the chooser then has no parent.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, window_, action, "选择", "取消");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), options.multiple);
    if (!options.defaultPath.empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), options.defaultPath.c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pending = new PendingDialog{chooser, std::move(done)};
    g_signal_connect(chooser, "response", G_CALLBACK(onResponse), pending);
    // Showing returns at once; the answer comes later through `onResponse`.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace tavio::platform::gtk
