#pragma once

#include <string>

#include "engine/services/BackendWire.h"

namespace engine {

/// How the back-end client reaches the service. Send blocks until the answer (or the failure)
/// and runs on the client's worker, never on the main loop.
class BackendTransport {
 public:
  virtual ~BackendTransport() = default;
  virtual WireReply Send(const WireRequest& request) = 0;
  /// Makes a Send in progress return soon; called from another thread when the client stops.
  virtual void Cancel() {}
  virtual std::string Describe() const = 0;
};

}  // namespace engine
