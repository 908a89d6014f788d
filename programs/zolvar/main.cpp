#include <cstdio>

int main()
{
    std::printf("Zolvar %s\n", ZOLVAR_VERSION);
    return 0;
}
