// The script's lines: a vector of strings that remembers which lines may have been written
// since a watcher last looked, so that the undo history and the free-space count can look at
// those lines only instead of the whole script after every key.
//
// Every way to write goes through a member: operator[], at, front and back on a non-const
// script mark that one line; everything else that can write (non-const iterators, resize,
// insert, erase, assignment) marks the whole script. A read through a non-const script marks
// too, which costs a look but loses nothing. Lines are marked when the reference is handed
// out, so a reference to a line must not be kept past a watcher's next look (none is: every
// writer takes its references inside one key or command).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/strings.h"

namespace tessaly {

class ScriptLines {
 public:
  using value_type = std::string;
  using size_type = size_t;
  using iterator = StringArray::iterator;
  using const_iterator = StringArray::const_iterator;

  // Who looks at the marks; each has marks of its own.
  enum class Watch : uint8_t { kHistory = 0, kSize = 1, kCheck = 2 };

  ScriptLines() = default;
  explicit ScriptLines(size_t count) : lines_(count) {}
  ScriptLines(std::initializer_list<std::string> init) : lines_(init) {}
  ScriptLines(StringArray lines) : lines_(std::move(lines)) {}  // NOLINT: a plain array converts
  // A copy (or a moved-to script) starts with everything marked and no watcher.
  ScriptLines(const ScriptLines& other) : lines_(other.lines_) {}
  ScriptLines(ScriptLines&& other) noexcept : lines_(std::move(other.lines_)) { other.MarkAll(); }
  ScriptLines& operator=(const ScriptLines& other) {
    if (this != &other) lines_ = other.lines_;
    MarkAll();
    return *this;
  }
  ScriptLines& operator=(ScriptLines&& other) noexcept {
    if (this != &other) {
      lines_ = std::move(other.lines_);
      other.MarkAll();
    }
    MarkAll();
    return *this;
  }

  // Reading.
  operator const StringArray&() const { return lines_; }  // NOLINT: reads need no marks
  const StringArray& Lines() const { return lines_; }
  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  const std::string& at(size_t i) const { return lines_.at(i); }
  const std::string& front() const { return lines_.front(); }
  const std::string& back() const { return lines_.back(); }
  const_iterator begin() const { return lines_.begin(); }
  const_iterator end() const { return lines_.end(); }
  const_iterator cbegin() const { return lines_.cbegin(); }
  const_iterator cend() const { return lines_.cend(); }
  friend bool operator==(const ScriptLines& a, const ScriptLines& b) {
    return a.lines_ == b.lines_;
  }
  friend bool operator==(const ScriptLines& a, const StringArray& b) { return a.lines_ == b; }

  // Writing: one line.
  std::string& operator[](size_t i) {
    Mark(i);
    return lines_[i];
  }
  std::string& at(size_t i) {
    std::string& s = lines_.at(i);
    Mark(i);
    return s;
  }
  std::string& front() {
    Mark(0);
    return lines_.front();
  }
  std::string& back() {
    Mark(lines_.size() - 1);
    return lines_.back();
  }

  // Writing: the whole script.
  iterator begin() {
    MarkAll();
    return lines_.begin();
  }
  iterator end() {
    MarkAll();
    return lines_.end();
  }
  StringArray& Raw() {
    MarkAll();
    return lines_;
  }
  void resize(size_t n) { Raw().resize(n); }
  void clear() { Raw().clear(); }
  void reserve(size_t n) { lines_.reserve(n); }
  void shrink_to_fit() { Raw().shrink_to_fit(); }
  void push_back(std::string s) { Raw().push_back(std::move(s)); }
  void pop_back() { Raw().pop_back(); }
  iterator insert(const_iterator at, std::string s) { return Raw().insert(at, std::move(s)); }
  template <class It>
  iterator insert(const_iterator at, It first, It last) {
    return Raw().insert(at, first, last);
  }
  iterator erase(const_iterator at) { return Raw().erase(at); }
  iterator erase(const_iterator first, const_iterator last) { return Raw().erase(first, last); }

  // True when `watcher` looked last for `w` and nothing was marked since: TakeMarked would
  // hand it an empty list.
  bool NoneMarked(Watch w, const void* watcher) const {
    const Marks& m = marks_[static_cast<int>(w)];
    return !m.all && m.watcher == watcher && m.lines.empty() && flags_.size() == lines_.size();
  }

  // Hands `watcher` the lines marked for `w` since its last look (each once, in no order) and
  // clears those marks. False when the whole script counts as marked (out is then empty): the
  // script was copied, resized or written through an iterator, so many lines were marked that
  // a list would cost more than a look at all of them, or another watcher (or none yet) looked
  // last.
  bool TakeMarked(Watch w, const void* watcher, std::vector<int>& out) const {
    Marks& m = marks_[static_cast<int>(w)];
    out.clear();
    const bool partial = !m.all && m.watcher == watcher;
    if (partial) out.swap(m.lines);
    m.lines.clear();
    m.all = false;
    m.watcher = watcher;
    const uint8_t bit = Bit(w);
    if (flags_.size() != lines_.size()) {
      flags_.assign(lines_.size(), 0);
    } else if (partial) {
      for (int i : out) flags_[i] &= static_cast<uint8_t>(~bit);
    } else {
      for (uint8_t& f : flags_) f &= static_cast<uint8_t>(~bit);
    }
    return partial;
  }

 private:
  struct Marks {
    bool all = true;
    const void* watcher = nullptr;
    std::vector<int> lines;
  };
  static constexpr int kWatches = 3;
  static constexpr uint8_t Bit(Watch w) { return static_cast<uint8_t>(1u << static_cast<int>(w)); }
  static constexpr uint8_t kAllBits = (1u << kWatches) - 1;

  void Mark(size_t i) {
    if (i < flags_.size() && flags_[i] == kAllBits) return;
    for (int w = 0; w < kWatches; ++w) {
      Marks& m = marks_[w];
      if (m.all) continue;
      // A flag array out of step with the lines means the size changed, which marks all.
      if (i >= flags_.size() || (flags_[i] & (1u << w)) != 0) continue;
      // Past a quarter of the script a look at every line is as cheap as the list.
      if (m.lines.size() >= lines_.size() / 4) {
        m.all = true;
        m.lines.clear();
        continue;
      }
      m.lines.push_back(static_cast<int>(i));
    }
    if (i < flags_.size()) flags_[i] = kAllBits;
  }
  void MarkAll() {
    for (Marks& m : marks_) {
      m.all = true;
      m.lines.clear();
    }
  }

  StringArray lines_;
  // Per line, one bit per watch: marked since that watch last looked.
  mutable std::vector<uint8_t> flags_;
  mutable Marks marks_[kWatches];
};

}  // namespace tessaly
