namespace tralmo_core_placeholder {}
