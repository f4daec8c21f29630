// placeholder until the module lands
namespace torvask {
void reset_sysunix() {}
}  // namespace torvask
