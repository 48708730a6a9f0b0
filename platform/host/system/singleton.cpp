#include "host/system/singleton.h"

#include "host/storage/repository.h"
#include "host/system/dashboard.h"
#include "host/system/dns.h"
#include "host/system/info.h"
#include "host/system/mode.h"
#include "host/system/peripheral.h"
#include "host/system/qovi.h"
#include "host/system/schedule.h"

namespace Core {
namespace {

template <class T>
Singleton<T>* instance_ = nullptr;

} // namespace

template <class T>
T* Singleton<T>::Gptr()
{
    return static_cast<T*>(instance_<T>);
}

template <class T>
Singleton<T>::Singleton()
{
    instance_<T> = this;
}

template <class T>
Singleton<T>::~Singleton()
{
    instance_<T> = nullptr;
}

template class Singleton<Dashboard>;
template class Singleton<Dns::Manager>;
template class Singleton<FileSystem::Repository>;
template class Singleton<Mode>;
template class Singleton<Peripheral::Manager>;
template class Singleton<Qovi>;
template class Singleton<Schedule::Manager>;
template class Singleton<System::Info>;

} // namespace Core
