#include "kvini.h"
void *kvini_opencfg(const char *p){(void)p;return 0;}
struct kvini_entry *kvini_getcfg(void){return 0;}
void kvini_closecfg(void){}
struct kvini *kvini_new(int f){(void)f;return 0;}
int kvini_load_cfg(struct kvini *r,const char *p){(void)r;(void)p;return 0;}
struct kvini_entry *kvini_get_next_cfg(struct kvini *r){(void)r;return 0;}
void kvini_free(struct kvini *r){(void)r;}
