// Check program of the mapping family: the device arrays of each case are
// mapped after their allocation and unmapped before their release, the
// mapping query is asked about them before, in between and after, and random
// data of every element type at ranks 1 to 4 goes through the plain copies
// and back in between. Every array of a case takes its bounds from --bounds;
// --dims is echoed only.
#include <cstdint>

#include "gantro/gantro_mapping.hpp"
#include "copy_chains.hpp"
#include "probe_cases.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

constexpr case_texts mapping_texts{
    .pre = "mem mapping check-pre FAILED",
    .post = "mem mapping check-post FAILED",
    .post2 = "mem mapping check-post2 FAILED",
    .flag = "Mapping FAILED",
    .third = "# failed mapping ",
};

// The case of the copy programs, with the device arrays mapped between their
// allocation and the scratch's, and unmapped between the release of the host
// arrays and the scratch and their own.
template <class T, int N> struct mapping_case : copy_case<T, N, plain_chain> {
  std::int32_t ierr = 0;  // the unmap status, which nothing reads

  using copy_case<T, N, plain_chain>::copy_case;
  void allocate() {
    this->allocate_hosts(this->bounds);
    this->allocate_devices(this->bounds);
    gantro_mapping_map(this->a_dev1);
    gantro_mapping_map(this->a_dev2);
    allocate_with(this->a_rtmp, this->bounds);
  }
  void release() {
    this->release_hosts();
    this->release_scratch();
    gantro_mapping_unmap(this->a_dev1, &ierr);
    gantro_mapping_unmap(this->a_dev2, &ierr);
    this->release_devices();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bound_settings settings;
  settings.read_and_echo(argc, argv, "   ./probe_mapping.x [--dims <vals>] [--bounds <vals>]");
  const case_bounds bounds = settings.array_bounds();
  const plain_chain chain;
  run_cases(mapping_texts, [&]<class T, int N>() { return mapping_case<T, N>(bounds, chain); });
  return 0;
}
