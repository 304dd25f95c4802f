// Lazily created, process-wide instances. getInstance() never throws: it
// returns null when the instance cannot be allocated.
#pragma once
#include <mutex>
#include <new>

namespace Kalidor_nsp {

template <class T>
class kdSingleton {
public:
    static T* getInstance()
    {
        std::call_once(onceFlag(), [] { slot() = new (std::nothrow) T(); });
        return slot();
    }
    // Frees the instance; a later getInstance() does not recreate it.
    static void destroyInstance()
    {
        delete slot();
        slot() = nullptr;
    }

protected:
    kdSingleton() = default;
    ~kdSingleton() = default;

private:
    static T*& slot()
    {
        static T* instance = nullptr;
        return instance;
    }
    static std::once_flag& onceFlag()
    {
        static std::once_flag flag;
        return flag;
    }
};

} // namespace Kalidor_nsp
