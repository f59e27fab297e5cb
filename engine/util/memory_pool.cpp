#include "engine/util/memory_pool.h"

#include <cstdlib>
#include <cstring>

MemoryPool::MemoryPool(uint32_t elementSize, uint32_t count) {
  const uint64_t size = (uint64_t(elementSize) + kChunkHeadBytes) * count;
  // A block size that cannot be stored builds no block rather than a short one.
  blockSize_ = size <= UINT32_MAX - sizeof(Block) ? static_cast<uint32_t>(size) : 0;
  if (blockSize_ != 0 || size == 0) NewBlock(UINT32_MAX);
}

MemoryPool::~MemoryPool() { FreeChain(firstBlock_); }

MemoryPool::Block* MemoryPool::NewBlock(uint32_t size) {
  if (size == UINT32_MAX) size = blockSize_;
  if (size > UINT32_MAX - sizeof(Block)) return nullptr;
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
  if (!block) return nullptr;
  block->size = size;
  block->next = nullptr;
  // A block too small for a chunk head has no free chunk.
  if (size >= sizeof(FreeChunk)) {
    block->firstFree = reinterpret_cast<FreeChunk*>(block->Area());
    block->firstFree->freeBytes = size - kChunkHeadBytes;
    block->firstFree->next = nullptr;
  }
  Block** tail = &firstBlock_;
  while (*tail) tail = &(*tail)->next;
  *tail = block;
  totalBytes_ += size;
  allocatedBytes_ += size;
  ++blockCount_;
  return block;
}

void MemoryPool::FreeChain(Block* block) {
  if (!block) return;
  // Cut the chain first, so no block keeps pointing at freed memory; a
  // block of another pool is left alone.
  Block** link = &firstBlock_;
  while (*link && *link != block) link = &(*link)->next;
  if (!*link) return;
  *link = nullptr;
  while (block) {
    Block* next = block->next;
    totalBytes_ -= block->size;
    allocatedBytes_ -= block->size;
    --blockCount_;
    std::free(block);
    block = next;
  }
}
