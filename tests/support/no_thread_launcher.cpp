// Starts a program under a system-call filter that refuses every new thread
// or process (clone3 and clone fail with EPERM), as container runtimes did
// until late 2021 with clone3:
//
//   no_thread_launcher PROGRAM [ARGUMENT...]
//
// Before it starts the program it makes sure that the filter holds: a
// thread it tries to start itself must be refused, or it ends with 125.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#if defined(__x86_64__)
#define ZEPH_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define ZEPH_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__s390x__)
#define ZEPH_AUDIT_ARCH AUDIT_ARCH_S390X
#else
#error "no audit architecture known for this processor"
#endif

namespace {

constexpr int kLauncherFailed = 125;

void* nothing(void*) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return kLauncherFailed;
  }
  sock_filter filter[] = {
      // A call made through another processor's numbers ends the process.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ZEPH_AUDIT_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::fprintf(stderr, "%s: cannot set the filter: %s\n", argv[0], std::strerror(errno));
    return kLauncherFailed;
  }
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &nothing, nullptr) == 0) {
    std::fprintf(stderr, "%s: the filter let a thread start\n", argv[0]);
    return kLauncherFailed;
  }
  execv(argv[1], argv + 1);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], argv[1], std::strerror(errno));
  return kLauncherFailed;
}
