#pragma once
// The page engine's functions, looked up when the first page view is made
// instead of when the program starts. Linking the engine would load its
// library and the hundred libraries under it (its script engine, network,
// graphics and media stacks) before main runs: most of the time a start
// takes before the first window is on the screen. The engine is loaded by
// LoadPageEngine instead, and its functions are called through the table
// below.
//
// Files that call the engine include "Window/PageEngineCalls.h" after the
// engine's headers; this header alone is for the loader.
#include <webkit2/webkit2.h>

// Every engine function the program calls, the engine's type and error
// functions that its cast and error macros call included.
#define NIVRA_PAGE_ENGINE_FUNCTIONS(F) \
  F(jsc_value_is_array) \
  F(jsc_value_is_boolean) \
  F(jsc_value_is_null) \
  F(jsc_value_is_number) \
  F(jsc_value_is_object) \
  F(jsc_value_is_string) \
  F(jsc_value_object_enumerate_properties) \
  F(jsc_value_object_get_property) \
  F(jsc_value_object_get_property_at_index) \
  F(jsc_value_to_boolean) \
  F(jsc_value_to_int32) \
  F(jsc_value_to_string) \
  F(soup_cookie_free) \
  F(soup_cookie_get_domain) \
  F(soup_cookie_get_expires) \
  F(soup_cookie_get_http_only) \
  F(soup_cookie_get_name) \
  F(soup_cookie_get_path) \
  F(soup_cookie_get_secure) \
  F(soup_cookie_get_value) \
  F(webkit_cookie_manager_get_all_cookies) \
  F(webkit_cookie_manager_get_all_cookies_finish) \
  F(webkit_cookie_manager_get_type) \
  F(webkit_cookie_manager_set_persistent_storage) \
  F(webkit_javascript_result_get_js_value) \
  F(webkit_navigation_action_get_request) \
  F(webkit_navigation_policy_decision_get_navigation_action) \
  F(webkit_navigation_policy_decision_get_type) \
  F(webkit_network_error_quark) \
  F(webkit_policy_decision_ignore) \
  F(webkit_policy_error_quark) \
  F(webkit_response_policy_decision_get_response) \
  F(webkit_response_policy_decision_get_type) \
  F(webkit_response_policy_decision_is_main_frame_main_resource) \
  F(webkit_script_dialog_confirm_set_confirmed) \
  F(webkit_script_dialog_get_dialog_type) \
  F(webkit_script_dialog_get_message) \
  F(webkit_script_dialog_prompt_get_default_text) \
  F(webkit_script_dialog_prompt_set_text) \
  F(webkit_settings_new) \
  F(webkit_uri_request_get_uri) \
  F(webkit_uri_response_get_status_code) \
  F(webkit_user_content_manager_add_script) \
  F(webkit_user_content_manager_add_style_sheet) \
  F(webkit_user_content_manager_new) \
  F(webkit_user_content_manager_register_script_message_handler) \
  F(webkit_user_content_manager_register_script_message_handler_in_world) \
  F(webkit_user_content_manager_unregister_script_message_handler) \
  F(webkit_user_content_manager_unregister_script_message_handler_in_world) \
  F(webkit_user_script_new) \
  F(webkit_user_script_new_for_world) \
  F(webkit_user_script_unref) \
  F(webkit_user_style_sheet_new) \
  F(webkit_user_style_sheet_unref) \
  F(webkit_web_context_new_with_website_data_manager) \
  F(webkit_web_context_set_sandbox_enabled) \
  F(webkit_web_view_get_type) \
  F(webkit_web_view_get_uri) \
  F(webkit_web_view_load_uri) \
  F(webkit_web_view_reload) \
  F(webkit_web_view_stop_loading) \
  F(webkit_website_data_manager_get_cookie_manager) \
  F(webkit_website_data_manager_new) \
  F(webkit_website_data_manager_set_tls_errors_policy)

namespace Nivra {

struct PageEngineFunctions {
#define NIVRA_PAGE_ENGINE_SLOT(name) decltype(&::name) name = nullptr;
  NIVRA_PAGE_ENGINE_FUNCTIONS(NIVRA_PAGE_ENGINE_SLOT)
#undef NIVRA_PAGE_ENGINE_SLOT
};

// The table; filled by the first LoadPageEngine that succeeds.
extern PageEngineFunctions gPageEngine;

// The engine's library, as its headers were built for.
constexpr const char kPageEngineLibrary[] = "libwebkit2gtk-4.1.so.0";

// Loads the engine and fills the table, once; false, with the reason logged
// on the error channel, when the library or one of its functions is missing
// (every later call answers the same without trying again).
bool LoadPageEngine();

}  // namespace Nivra
