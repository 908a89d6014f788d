#include <cstdio>

int main()
{
    std::printf("zolvar-admin %s\n", ZOLVAR_VERSION);
    return 0;
}
