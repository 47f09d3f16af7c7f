// Small helpers for the COM objects of the web view host: an owning pointer,
// strings the callee allocated, and handler objects made from a function.
// Private to the Win32 shell.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/wide_text.h"

namespace tovik {

// Owns one reference.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ~ComRef() { reset(); }

  // Takes a new reference of a borrowed pointer.
  static ComRef borrow(T* pointer) {
    ComRef ref;
    if (pointer != nullptr) pointer->AddRef();
    ref.pointer_ = pointer;
    return ref;
  }

  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  T** out() {
    reset();
    return &pointer_;
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// A string the callee allocated with the COM task allocator, as UTF-8;
// empty when the call failed or the text is not UTF-16.
template <class Getter>
std::string com_string(Getter&& get) {
  LPWSTR text = nullptr;
  std::string out;
  if (SUCCEEDED(get(&text)) && text != nullptr) out = from_wide(text).value_or("");
  CoTaskMemFree(text);
  return out;
}

// A copy from the COM task allocator, which the receiver frees; null when
// there is no memory for it.
inline LPWSTR com_task_copy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = L'\0';
  return copy;
}

// The IUnknown part of a COM object that implements `Interface`, and
// answers for each of `Bases`, the interfaces `Interface` derives from. It
// starts with one reference, which its maker owns; only Release destroys it.
template <class Interface, class... Bases>
class ComObject : public Interface {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(wanted, IID_IUnknown) || IsEqualIID(wanted, Interface::id) ||
        (IsEqualIID(wanted, Bases::id) || ...)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Its place in the table comes after the interface's methods.
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// A new object with its one reference in a ComRef.
template <class Interface, class Object, class... Args>
ComRef<Interface> make_com(Args&&... args) {
  ComRef<Interface> ref;
  *ref.out() = new Object(std::forward<Args>(args)...);
  return ref;
}

// A handler object whose Invoke calls a function. No exception leaves
// Invoke: the runtime would not expect one.
template <class Interface, class Method = decltype(&Interface::Invoke)>
class ComCallback;

template <class Interface, class Base, class... Args>
class ComCallback<Interface, HRESULT (STDMETHODCALLTYPE Base::*)(Args...)> final
    : public ComObject<Interface> {
 public:
  explicit ComCallback(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return function_(args...);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  std::function<HRESULT(Args...)> function_;
};

// A new handler with one reference, which the caller owns; `function`
// takes Invoke's arguments.
template <class Interface, class Function>
ComRef<Interface> make_callback(Function function) {
  return make_com<Interface, ComCallback<Interface>>(std::move(function));
}

}  // namespace tovik
