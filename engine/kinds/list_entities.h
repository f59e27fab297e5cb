// The two list kinds: a list of coloured points drawn straight into the
// frame, and a list of primitive records with their own release functions.
// Nothing in the game creates them; they are complete kinds all the same.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/entity.h"

struct PooledPoint {
  int32_t x = 0, y = 0;
  uint8_t blue = 0, green = 0, red = 0, alpha = 0;
};

struct PooledListPayload {
  std::vector<PooledPoint> points;
};

class PooledListEntity : public Entity {
 public:
  PooledListEntity() : Entity(entity_type::kPooledList) {}
  void Setup();
  PooledListPayload* Payload() { return payload_.get(); }

 protected:
  void ReleasePayload() override { payload_.reset(); }

 private:
  std::unique_ptr<PooledListPayload> payload_;
};

struct PrimitiveRecord {
  uint32_t word = 0;
  void* argument = nullptr;
  uint32_t word2 = 0;
  void (*release)(void* argument) = nullptr;
};

class PrimitiveListEntity : public Entity {
 public:
  PrimitiveListEntity() : Entity(entity_type::kPrimitiveList) {}
  ~PrimitiveListEntity() override { ReleasePayload(); }
  void Setup(const PrimitiveRecord* records, uint32_t count);

 protected:
  void ReleasePayload() override;

 private:
  std::unique_ptr<std::vector<PrimitiveRecord>> payload_;
};
