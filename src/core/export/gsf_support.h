#pragma once

#include <glib-object.h>
#include <memory>

// Owning pointers to libgsf's reference-counted objects.
struct VGObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using VGsfPtr = std::unique_ptr<T, VGObjectUnref>;

// Initialises libgsf once per process.
void EnsureGsfReady();
