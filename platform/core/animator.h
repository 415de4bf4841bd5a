#pragma once
// An animation controller: named float, bool and trigger parameters. The character presentation reads
// them every frame and poses the figure procedurally; gameplay only sets them.

#include "platform/core/object.h"

#include <map>
#include <string>

namespace pw {

class Animator : public Component {
public:
    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    // A trigger stays set until a presentation consumes it (or resetTrigger).
    void setTrigger(const std::string& name) {
        triggers_[name] = ++triggerSeq_;
        lastTrigger_ = name;
    }
    void resetTrigger(const std::string& name) { triggers_.erase(name); }

    [[nodiscard]] float getFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    [[nodiscard]] bool getBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    [[nodiscard]] bool isTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    // Clears and reports a trigger: the way a presentation takes it.
    bool consumeTrigger(const std::string& name) { return triggers_.erase(name) != 0; }
    // The most recently fired trigger's name and a counter that grows with each firing.
    [[nodiscard]] const std::string& lastTrigger() const noexcept { return lastTrigger_; }
    [[nodiscard]] unsigned triggerCount() const noexcept { return triggerSeq_; }
    [[nodiscard]] unsigned triggerSerial(const std::string& name) const {
        auto it = triggers_.find(name);
        return it == triggers_.end() ? 0 : it->second;
    }

    bool applyRootMotion = false;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, bool> bools_;
    std::map<std::string, unsigned> triggers_;
    unsigned triggerSeq_ = 0;
    std::string lastTrigger_;
};

} // namespace pw
