// The window: one GtkApplicationWindow with a title bar of the system's own kind at the
// top, holding the window buttons, and the web view filling the rest. Nothing of the
// window is drawn over the page.

#include "platform/gtk/gtk_desktop.hpp"

#include <cstdlib>
#include <cstring>

namespace tavio::platform::gtk {

namespace {

// This is a plain byte-prefix test, so only lower-case scheme names match.
bool isExternalScheme(const char* uri) {
    for (const char* scheme : {"http:", "https:", "mailto:", "tel:"}) {
        if (g_str_has_prefix(uri, scheme)) return true;
    }
    return false;
}

// Only navigations inside the application's own scheme, or to about:blank, are let through.
// New-window requests are always refused. Every other decision type is left to WebKit's default by
// returning FALSE.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto& desktop = *static_cast<GtkDesktop*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // For example, the scheme "tavio" gives the prefix "tavio:".
    const std::string own = desktop.webViewSpec().scheme + ":";
    // A new-window action never passes this test, so even a link to the own scheme opening a new
    // window is dropped.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (g_str_has_prefix(uri, own.c_str()) || std::strcmp(uri, "about:blank") == 0)) {
        return FALSE;
    }
    // The window only ever shows the embedded interface; a page of the web that the
    // user asked for opens in the system's browser instead.
    if (isExternalScheme(uri) && webkit_navigation_action_is_user_gesture(action)) {
        (void)desktop.openUrl(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Returning TRUE in every case means WebKit never falls back to its own prompt.
gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // Dictation needs the microphone; nothing else is granted.
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_audio_device(media) &&
            !webkit_user_media_permission_is_for_video_device(media)) {
            webkit_permission_request_allow(request);
            return TRUE;
        }
    } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        // This allows the device-info request, with which the page may list the devices.
        webkit_permission_request_allow(request);
        return TRUE;
    }
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    static_cast<GtkDesktop*>(data)->rememberPress(event);
    // Returning FALSE lets the press still reach the page, so the page can ask for a drag
    // afterwards.
    return FALSE;
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    // After the web process crashes, the page reloads its current address instead of staying
    // blank.
    webkit_web_view_reload(view);
}

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
    // A WebDriver session that asks for a new view is given the one existing view, so it drives
    // the main window.
    return static_cast<GtkDesktop*>(data)->webView();
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "tavio-desktop");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

// The window is built only once the application activates inside `run`'s event loop.
void onActivate(GtkApplication* app, gpointer data) { static_cast<GtkDesktop*>(data)->buildWindow(app); }

// The Linux title bar, above the page and never over it: the system's own buttons in the
// theme's look, at the top right where Linux desktops put them: minimise, maximise
// (restore while maximised), close. Double-clicking the bar maximises, as everywhere.
GtkWidget* titleBar(const WindowSpec& spec) {
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), spec.title.c_str());
    gtk_header_bar_set_has_subtitle(GTK_HEADER_BAR(bar), FALSE);
    // Nothing before the ':' means no buttons on the left; the three buttons sit on the right.
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":minimize,maximize,close");
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    return bar;
}

// Both actions only close the window. Once its only window is closed, the GtkApplication ends
// `run`'s event loop.
void installMenu(GtkApplication* app, GtkWindow* window) {
    // The platform's standard application menu: close the window and quit.
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect_swapped(quit, "activate", G_CALLBACK(gtk_window_close), window);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quit));
    g_object_unref(quit);
    const char* quitKeys[] = {"<Primary>q", nullptr};
    const char* closeKeys[] = {"<Primary>w", nullptr};
    gtk_application_set_accels_for_action(app, "app.quit", quitKeys);
    gtk_application_set_accels_for_action(app, "app.close", closeKeys);
    GSimpleAction* close = g_simple_action_new("close", nullptr);
    g_signal_connect_swapped(close, "activate", G_CALLBACK(gtk_window_close), window);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(close));
    g_object_unref(close);
    GMenu* menu = g_menu_new();
    g_menu_append(menu, "关闭窗口", "app.close");
    g_menu_append(menu, "退出 Tavio", "app.quit");
    gtk_application_set_app_menu(app, G_MENU_MODEL(menu));
    g_object_unref(menu);
}

}  // namespace

// Only the web context is owned here. The window and view are GTK widgets, and they are gone by
// the time `run` returns.
GtkDesktop::~GtkDesktop() {
    if (context_) g_object_unref(context_);
}

// Root (screen) coordinates are kept because a move-drag is started in screen space.
void GtkDesktop::rememberPress(const GdkEventButton* event) {
    pressButton_ = event->button;
    pressX_ = static_cast<gint>(event->x_root);
    pressY_ = static_cast<gint>(event->y_root);
    pressTime_ = event->time;
}

void GtkDesktop::toggleMaximize() {
    if (!window_) return;
    if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
}

void GtkDesktop::startDragging() {
    // Before any press has been seen nothing happens. Otherwise the drag starts from the most
    // recent press, however old it is.
    if (!window_ || pressButton_ == 0) return;
    gtk_window_begin_move_drag(window_, static_cast<gint>(pressButton_), pressX_, pressY_, pressTime_);
}

void GtkDesktop::post(std::function<void()> task) {
    // This heap copy is deleted by the destroy callback, either after the task has run once or
    // when the source is removed without running.
    auto* heap = new std::function<void()>(std::move(task));
    // Idle sources of one priority run in the order they were added, so posted work
    // (answers, channel messages) keeps its order.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkDesktop::evaluateScript(std::string script) {
    // The script hops to the main thread. Once `run` has returned and cleared view_, posted
    // scripts are dropped.
    post([this, script = std::move(script)] {
        if (!view_) return;
        // There is no result callback, so the script's value and errors are not reported.
        webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

Result<void> GtkDesktop::openUrl(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        // The GError is freed once its message has been copied.
        std::string message = error ? error->message : "未知错误";
        if (error) g_error_free(error);
        return fail("打开失败：" + message);
    }
    return {};
}

void GtkDesktop::buildWindow(GtkApplication* app) {
    // The scheme is registered on the context before the view exists, so the start URI below
    // already resolves.
    context_ = webkit_web_context_new();
    registerScheme(context_, *this);
    if (webSpec_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The user script goes into the top frame only, at document start, before any page script
    // runs.
    WebKitUserScript* script = webkit_user_script_new(webSpec_.userScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                         "is-controlled-by-automation", webSpec_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // Media streams must be on, or the page cannot ask for the microphone that
    // `onPermissionRequest` grants.
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // The web inspector is available only in automation mode.
    webkit_settings_set_enable_developer_extras(settings, webSpec_.automation ? TRUE : FALSE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);

    window_ = GTK_WINDOW(gtk_application_window_new(app));
    // The application menu belongs to the desktop shell (where it shows one); drawn as a
    // menu bar inside the window it would push the page down from under the title area.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    gtk_window_set_title(window_, windowSpec_.title.c_str());
    gtk_window_set_default_size(window_, windowSpec_.width, windowSpec_.height);
    gtk_window_set_titlebar(window_, titleBar(windowSpec_));
    // The minimum size is the view's size request, so the window cannot shrink below it.
    gtk_widget_set_size_request(GTK_WIDGET(view_), windowSpec_.minWidth, windowSpec_.minHeight);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    installMenu(app, window_);

    const std::string uri = webSpec_.scheme + "://localhost" + webSpec_.startPath;
    webkit_web_view_load_uri(view_, uri.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

Result<void> GtkDesktop::run(const WindowSpec& window, const WebViewSpec& webView, SchemeHandler handler) {
    // The specs and handler are stored before the loop starts, because `buildWindow` and the
    // scheme callbacks read them from there.
    windowSpec_ = window;
    webSpec_ = webView;
    handler_ = std::move(handler);
    // NON_UNIQUE gives each launch its own instance instead of activating one that is already
    // running.
    GtkApplication* app = gtk_application_new("cn.tavio.desktop", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(onActivate), this);
    // GApplication is given no command-line arguments.
    const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
    g_object_unref(app);
    // Once the widgets are gone these are cleared, so later calls to `toggleMaximize`,
    // `startDragging` or posted scripts do nothing.
    window_ = nullptr;
    view_ = nullptr;
    if (status != 0) return fail("事件循环异常结束（状态 " + std::to_string(status) + "）");
    return {};
}

}  // namespace tavio::platform::gtk

namespace tavio::platform {

bool displayAvailable() {
    // A non-empty variable is enough. Whether a display can really be connected is only found out
    // in `createDesktop`.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

Result<std::unique_ptr<Desktop>> createDesktop(int& argc, char**& argv) {
    // gtk_init_check may take GTK's own options out of argc and argv.
    if (!gtk_init_check(&argc, &argv)) return fail("无法连接到显示服务");
    return std::unique_ptr<Desktop>(std::make_unique<gtk::GtkDesktop>());
}

}  // namespace tavio::platform
