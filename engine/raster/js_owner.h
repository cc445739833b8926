// Owners for JavaScriptCore's GLib objects and the strings it hands out, so every return path
// of a script run releases them.
#pragma once

#include <glib-object.h>
#include <glib.h>
#include <jsc/jsc.h>

#include <memory>

namespace svgscene {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

template <class T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;
using JsContextOwner = GObjectOwner<JSCContext>;
using JsValueOwner = GObjectOwner<JSCValue>;
using GCharOwner = std::unique_ptr<gchar, GFree>;

}  // namespace svgscene
