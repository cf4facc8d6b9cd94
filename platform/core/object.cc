/*
 * Gives each new object the next number from one atomic counter, starting at 1.
 */
#include "platform/core/object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object() : instanceId_(nextInstanceId++) {}
Object::Object(std::string name) : name_(std::move(name)), instanceId_(nextInstanceId++) {}
Object::~Object() = default;

}  // namespace engine
