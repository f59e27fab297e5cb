// A chain of equal blocks for pooled lists. The pool only builds and frees
// blocks; taking chunks from a block's free list is its user's business.
#pragma once

#include <cstdint>

class MemoryPool {
 public:
  // Head of a free chunk inside a block area.
  struct FreeChunk {
    uint32_t freeBytes;
    FreeChunk* next;
  };
  // Head of one block; the block area follows it.
  struct Block {
    uint32_t size;
    FreeChunk* firstFree;
    Block* next;
    uint8_t* Area() { return reinterpret_cast<uint8_t*>(this + 1); }
  };
  static constexpr uint32_t kChunkHeadBytes = sizeof(FreeChunk);

  // One block holds `count` elements, each with its chunk head.
  MemoryPool(uint32_t elementSize, uint32_t count);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // Adds a block at the end of the chain; size UINT32_MAX (-1) means the
  // pool's block size. Null when memory runs out.
  Block* NewBlock(uint32_t size);
  // Frees `block` and every block after it, cutting the chain before it.
  void FreeChain(Block* block);

  uint32_t TotalBytes() const { return totalBytes_; }
  uint32_t AllocatedBytes() const { return allocatedBytes_; }
  uint32_t BlockSize() const { return blockSize_; }
  uint32_t BlockCount() const { return blockCount_; }
  Block* FirstBlock() const { return firstBlock_; }

 private:
  uint32_t totalBytes_ = 0;
  uint32_t allocatedBytes_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t blockCount_ = 0;
  Block* firstBlock_ = nullptr;
};
