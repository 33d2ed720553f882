// Managed memory blocks of the resource registry.
#include "engine/foundation/mem_res.h"

#include <new>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/resource_manager.h"
#include "platform/core/message_queue.h"
#include "platform/gui/message_box.h"

void MemRes::Free()
{
    if (memory) {
        if (freeCallback)
            freeCallback(memory);
        else
            delete[] static_cast<char*>(memory);
    }
    // Clearing the pointer turns a second call into a no-op, so neither the callback nor delete[]
    // gets the same block twice.
    memory = nullptr;
    size = 0;
}

void* ResourceManager::NewMemRes(int size, MemResFreeCallback freeCallback)
{
    // A size of 0 still yields a non-null pointer, so only a negative size or a failed allocation
    // takes the error path.
    char* memory = size >= 0 ? new (std::nothrow) char[static_cast<std::size_t>(size)] : nullptr;
    if (!memory) {
        WriteGameLog("ResourceManager::NewMemRes,内存申请失败");
        MessageBox(nullptr, "系统内存不足!请重新启动您的电脑。", nullptr, MB_OK);
        PostQuitMessage(0);
        return nullptr;
    }
    memRes_.push_front(MemRes{memory, size, freeCallback});
    return memory;
}

int ResourceManager::FreeMemRes(void* memory)
{
    for (auto it = memRes_.begin(); it != memRes_.end(); ++it) {
        if (it->memory == memory) {
            // The size is copied first, because Free zeroes it and erase destroys the entry.
            int size = it->size;
            it->Free();
            memRes_.erase(it);
            return size;
        }
    }
    // Not a managed block: memory the caller made with new[] itself.
    delete[] static_cast<char*>(memory);
    return 0;
}

int ResourceManager::GetMemResTotal() const
{
    int total = 0;
    for (const auto& block : memRes_)
        total += block.size;
    return total;
}

void ResourceManager::FreeAllMemRes()
{
    // MemRes has no destructor that frees, so clearing the list alone would leak each block.
    for (auto& block : memRes_)
        block.Free();
    memRes_.clear();
}
