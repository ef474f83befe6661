// The scanner's sockets. Failures other than a lost host throw std::system_error.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "simulator/frame.h"

namespace simulator {

// Closes a file descriptor.
class Descriptor {
 public:
  // Throws for -1.
  explicit Descriptor(int descriptor);
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int get() const { return descriptor_; }

 private:
  const int descriptor_;
};

class Connection {
 public:
  // Every wait ends once `stopSignal` can be read.
  Connection(int socket, int stopSignal);

  // What has arrived, which is nothing when the time ran out. None when the connection is over.
  std::optional<Bytes> receive(std::optional<std::chrono::milliseconds> limit);
  // False when the connection is over.
  bool send(ByteView bytes);

 private:
  Descriptor socket_;
  const int stopSignal_;
};

class Listener {
 public:
  // An empty address stands for any free one in 127.0.0.0/8.
  explicit Listener(const std::string& address);

  const std::string& address() const { return address_; }

  // Waits for the next host. None once stopped.
  std::optional<Connection> accept();
  // From any thread: ends the waits of the listener and of its connections, for good.
  void stop();

 private:
  bool listenOn(const std::string& address);

  Descriptor stopSignal_;
  std::optional<Descriptor> socket_;
  std::string address_;
};

}  // namespace simulator
