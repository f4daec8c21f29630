// placeholder until the module lands
namespace torvask {
void reset_netread() {}
}  // namespace torvask
