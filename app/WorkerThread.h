#pragma once
// The workflow's worker threads: each is started detached with a small heap block holding
// {object, argument, procedure}; the thread frees the block before it runs the procedure.
// Threads are never joined; whatever they reach must live until the process ends.
#include <functional>

namespace app {

// False when the thread could not be created; nothing runs then.
bool StartWorkerThread(std::function<void()> body);

template <class Object>
bool StartWorker(void (*procedure)(Object* object, int argument), Object* object, int argument) {
    return StartWorkerThread([procedure, object, argument] { procedure(object, argument); });
}

} // namespace app
